// The window's recipes (集計条件ファイル): saving what made a table, and
// opening one again, through the recipe file of the core and the same
// reads and ticks as the window's own commands.
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QListWidget>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <memory>

#include "core/formats/recipe_file.h"
#include "core/messages/messages.h"
#include "core/platform/file_digest.h"
#include "core/text/text_output.h"
#include "check_list.h"
#include "file_choice.h"
#include "frm_od.h"
#include "platform.h"
#include "window_texts.h"

namespace corvane {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

std::string FolderOf(const QString& path) { return QFileInfo(path).absolutePath().toStdString(); }

// The path is written as seen from `folder`, the folder of the recipe file, and OpenRecipeAt
// resolves it again from the folder the recipe is opened in. The digest is of the file as it is on
// disk at the moment of saving.
RecipeInput InputOf(const QString& path, const std::string& folder) {
  RecipeInput input;
  input.Path = RecipeRelativePath(path.toStdString(), folder);
  SystemError error;
  // A file that cannot be read now keeps no digest: nothing to compare later.
  if (!platform::Sha256OfFile(path.toStdString(), input.Sha256, error)) input.Sha256.clear();
  return input;
}

// Ticks the entries of `list` whose text is one of `names`, every other
// entry unticked; the names it does not have go to `missing` as
// 「地区「X」」.
void TickByName(CheckList* list, const std::vector<std::string>& names, const char* what,
                std::vector<std::string>& missing) {
  CheckListModel& entries = list->Entries();
  entries.UntickAll();
  // Each text's rows, so that a recipe of many names over many zones
  // looks each name up once.
  QHash<QString, std::vector<int>> rows;
  // Rows with the same text are collected together, so one name ticks each of them: with the rows
  // A, B, A the name A gives rows 0 and 2.
  for (int i = 0; i < entries.Count(); ++i) rows[entries.Text(i)].push_back(i);
  std::vector<int> ticked;
  for (const std::string& name : names) {
    const auto found = rows.constFind(QString::fromStdString(name));
    if (found == rows.constEnd()) {
      missing.push_back(std::string(what) + "「" + name + "」");
      continue;
    }
    ticked.insert(ticked.end(), found->begin(), found->end());
  }
  // The rows stand in the order of the names, not of the list, and a name the recipe repeats
  // brings its rows twice.
  entries.SetTicked(ticked, true);
}

}  // namespace

// Takes the paths and the reading options from the window as they stand at the call, so it has to
// be called while they still belong to `request`.
FrmOD::RecipeSource FrmOD::RecipeSourceOf(const ReportRequest& request) const {
  return {HiddenValue(lblODFileName_), HiddenValue(lblGroupDefFileName_), odReadAs_,
          RecipeTableOf(store_, request, compareBase_.Path.toStdString())};
}

// A report already made is saved with the source kept in lastOrigin_, so ticks changed since then
// do not get into the recipe. Without one, the controls are read, and the method is then either
// InOut or OD.
void FrmOD::SaveRecipeCommand() {
  if (reading_) return;
  // The last report, else the controls as they stand.
  const RecipeSource source =
      lastOrigin_ ? lastOrigin_->Recipe
                  : RecipeSourceOf(SnapshotRequest(optShori_[0]->isChecked() ? ReportMethod::InOut : ReportMethod::OD));
  if (source.ODPath.isEmpty()) {
    platform_.ShowMessage(this, MessageStyle::Warning, Utf8(window_texts::kRecipeNoODFile));
    return;
  }
  const QString folder = history_.LastFolder().isEmpty() ? platform_.DocumentsDirectory() : history_.LastFolder();
  const std::optional<SaveChoice> choice = platform_.ChooseSaveFile(
      this, QDir(folder).filePath(Utf8(window_texts::kRecipeDefaultName) + QStringLiteral(".json")),
      Utf8(window_texts::kRecipeSaveTitle), {Utf8(window_texts::kRecipeFilter)}, {QStringLiteral("json")}, 0);
  if (!choice) return;
  // The stored paths depend on where the recipe goes, so nothing is put into it before the dialog
  // has given the folder.
  const std::string recipeFolder = FolderOf(choice->FullPath);

  Recipe recipe;
  recipe.OD = InputOf(source.ODPath, recipeFolder);
  // The reading options are kept as a list of arguments, which OpenRecipeAt takes back one by one
  // with TakeODInputArg.
  recipe.OD.Options = ODInputArgs(source.ODRead);
  if (!source.GroupPath.isEmpty()) recipe.Groups = InputOf(source.GroupPath, recipeFolder);
  RecipeTable table = source.Table;
  // Works on a copy: the output's path is made relative in `table` only, and lastSaved_ keeps the
  // path it had.
  if (lastSaved_) {
    table.Output = *lastSaved_;
    table.Output->Path = RecipeRelativePath(lastSaved_->Path, recipeFolder);
  }
  recipe.Tables.push_back(std::move(table));
  std::string message;
  if (!WriteBytesFile(choice->FullPath.toStdString(), RecipeText(recipe), message)) {
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromStdString(message));
    return;
  }
  // Reached only once the file is written, so a failed save leaves the history as it was.
  history_.NoteChosen(choice->FullPath);
  history_.NoteRead(FileKind::Recipe, choice->FullPath);
}

// Only asks for the path. OpenRecipeAt tells the user of problems itself, which is why its result
// is dropped here.
void FrmOD::OpenRecipeCommand() {
  if (reading_) return;
  QString path, name;
  const QString folder = history_.LastFolder().isEmpty() ? platform_.DocumentsDirectory() : history_.LastFolder();
  if (!ShowOpenDialog(platform_, this, folder, Utf8(window_texts::kRecipeOpenTitle), QString(), path, name,
                      {Utf8(window_texts::kRecipeFilter)})) {
    return;
  }
  (void)OpenRecipeAt(path);
}

// The recipe and its options are checked before anything in the window changes. After that the
// order matters: the files are read first, since the ticks are looked up in what they hold.
// Returns false when the recipe or one of its files cannot be read, but true when only some names
// were not found.
bool FrmOD::OpenRecipeAt(const QString& path) {
  if (reading_) return false;
  Recipe recipe;
  std::string message;
  if (!ReadRecipe(path.toStdString(), recipe, message)) {
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromStdString(message));
    return false;
  }
  // The reading options as the read commands take them from their dialogs.
  ODInputChoice read;
  for (size_t i = 0; i < recipe.OD.Options.size(); ++i) {
    // Keeps the index the call starts from, so that the message names the option itself even if
    // `i` has been moved on to its value.
    const size_t first = i;
    if (TakeODInputArg(recipe.OD.Options, i, read) != ODInputArgStatus::Taken) {
      platform_.ShowMessage(this, MessageStyle::Warning,
                            Utf8(window_texts::kRecipeBadOption).arg(QString::fromStdString(recipe.OD.Options[first])));
      return false;
    }
  }
  history_.NoteChosen(path);
  history_.NoteRead(FileKind::Recipe, path);
  const std::string folder = FolderOf(path);
  const QString odPath = QString::fromStdString(RecipeResolvedPath(recipe.OD.Path, folder));
  const QFileInfo odFile(odPath);
  // ReadODFileChosen is given no path, so the label, with the full path as its hidden value, and
  // odReadAs_ must both be set before it is called.
  SetFileLabel(lblODFileName_, odFile.fileName(), odFile.absoluteFilePath());
  odReadAs_ = read;
  if (read.Decimals != decimals_) NoteDecimals(read.Decimals);
  ReadODFileChosen(true);
  // A file that could not be read has been said so, and forgotten.
  if (HiddenValue(lblODFileName_).isEmpty()) return false;
  QString groupPath;
  if (recipe.Groups) {
    groupPath = QString::fromStdString(RecipeResolvedPath(recipe.Groups->Path, folder));
    ReadGroupDefFileAt(groupPath);
    // As with the OD file, an empty hidden value after the read means failure. The OD file read
    // just before stays in the window.
    if (HiddenValue(lblGroupDefFileName_).isEmpty()) return false;
  }

  QStringList lines;
  // A changed file does not stop the opening; it only adds a line to the message shown at the end.
  if (RecipeFileChanged(recipe.OD, odPath.toStdString())) {
    lines << QString::fromStdString(messages::NoticeRecipeFileChanged(odPath.toStdString()));
  }
  if (recipe.Groups && RecipeFileChanged(*recipe.Groups, groupPath.toStdString())) {
    lines << QString::fromStdString(messages::NoticeRecipeFileChanged(groupPath.toStdString()));
  }
  std::vector<std::string> missing;
  QStringList unused;
  // Only the first table is applied, and front() needs the recipe to have one. Further tables are
  // merely mentioned below.
  ApplyRecipeTable(recipe.Tables.front(), read, missing, unused);
  if (!missing.empty()) {
    if (!lines.isEmpty()) lines << QString();
    lines << Utf8(window_texts::kRecipeNamesMissing);
    for (const std::string& entry : missing) lines << QString::fromStdString(entry);
  }
  if (!unused.isEmpty()) {
    if (!lines.isEmpty()) lines << QString();
    lines << Utf8(window_texts::kRecipeNotApplied) << unused.join(u' ');
  }
  if (recipe.Tables.size() > 1) {
    if (!lines.isEmpty()) lines << QString();
    lines << Utf8(window_texts::kRecipeTablesAfterFirst).arg(recipe.Tables.size());
  }
  if (!lines.isEmpty()) {
    // All notices go into one message, their groups parted by empty lines. Only names not found
    // make it a warning.
    platform_.ShowMessage(this, missing.empty() ? MessageStyle::Plain : MessageStyle::Warning,
                          lines.join(QStringLiteral("\r\n")));
  }
  return true;
}

// Sets the controls to what `table` says, in place of what the user had chosen. Names that are not
// found go to `missing` and options not known here to `unused`, and the rest is still applied.
void FrmOD::ApplyRecipeTable(const RecipeTable& table, const ODInputChoice& read, std::vector<std::string>& missing,
                             QStringList& unused) {
  // 流出入 shows the origins only; the other two the destinations too.
  optShori_[table.Method == "inout" ? 0 : 1]->setChecked(true);
  lstDataSet_->clearSelection();
  // A recipe that names no data sets means all of them; the loop below then has nothing to do.
  if (table.DataSets.empty()) lstDataSet_->selectAll();
  for (const std::string& name : table.DataSets) {
    bool found = false;
    for (int j = 0; j < lstDataSet_->count(); ++j) {
      // The search goes on after a match, so data sets that share a name are all selected.
      if (lstDataSet_->item(j)->text() != QString::fromStdString(name)) continue;
      lstDataSet_->item(j)->setSelected(true);
      found = true;
    }
    if (!found) missing.push_back(std::string(window_texts::kRecipeDataSet) + "「" + name + "」");
  }
  TickByName(lstOrigin_[0], table.OriginZones, window_texts::kRecipeZone, missing);
  TickByName(lstOrigin_[1], table.OriginGroups, window_texts::kRecipeGroup, missing);
  TickByName(lstDestination_[0], table.DestZones, window_texts::kRecipeZone, missing);
  TickByName(lstDestination_[1], table.DestGroups, window_texts::kRecipeGroup, missing);
  // The value boxes: those the recipe names, else as a report without them.
  const ReportOptions defaults;
  // Values holds box indexes. With {0, 2} boxes 0 and 2 are ticked and the others cleared; an
  // empty list clears them all; no list at all gives the defaults. An index beyond the boxes
  // matches none and has no effect.
  const auto tick = [&table](auto& boxes, const auto& unnamed) {
    for (size_t k = 0; k < boxes.size(); ++k) {
      const bool named = table.Values && std::find(table.Values->begin(), table.Values->end(), static_cast<int>(k)) !=
                                             table.Values->end();
      boxes[k]->setChecked(table.Values ? named : unnamed[k]);
    }
  };
  if (table.Method == "od") tick(chkOD_Val_, defaults.ODValues);
  if (table.Method == "inout") tick(chkShukei_, defaults.InOutValues);
  chkDataSetNameOut_->setChecked(table.NameColumn);
  if (table.Method == "matrix") SetTableSwitches({table.OwnZone, table.Others});

  // The further options: each area and the base of a comparison.
  bool eachArea = false;
  std::optional<std::string> baseName, baseFile;
  // An option with a value takes the next entry too, and ++i steps over it: in "--each-area",
  // "--compare-dataset", "X" the X becomes baseName and is not looked at as an option. A valued
  // option standing last, with no value, goes to `unused`. When one is repeated, the last value
  // counts.
  for (size_t i = 0; i < table.Options.size(); ++i) {
    const std::string& option = table.Options[i];
    const bool valued = option == "--compare-dataset" || option == "--compare-od";
    if (option == "--each-area") {
      eachArea = true;
    } else if (valued && i + 1 < table.Options.size()) {
      (option == "--compare-dataset" ? baseName : baseFile) = table.Options[++i];
    } else {
      unused << QString::fromStdString(option);
    }
  }
  chkEachArea_->setChecked(eachArea);
  CompareBase base;
  // A base file goes before a data set of this file; baseName then picks the data set inside that
  // other file. It is read with the same options as the recipe's own OD file, into a store that
  // `base` keeps hold of.
  if (baseFile) {
    auto other = std::make_shared<ODStore>();
    if (ReadODInput(*baseFile, *other, read).Ok()) {
      base.Source = CompareSource::OtherFile;
      base.Path = QFileInfo(QString::fromStdString(*baseFile)).absoluteFilePath();
      base.Other = std::move(other);
    } else {
      missing.push_back(std::string(window_texts::kRecipeBaseFile) + "「" + *baseFile + "」");
    }
  } else if (baseName) {
    base.Source = CompareSource::ThisFile;
  }
  if (base.Source != CompareSource::None) {
    const ODStore& from = base.Other ? *base.Other : store_;
    // The count of data sets stands for "not found". With three sets the index starts at 3; a
    // match on the second makes it 1, which also ends the loop. Without a name the first set is
    // taken.
    base.DataSet = from.DataSets.size();
    for (size_t j = 0; j < from.DataSets.size() && base.DataSet == from.DataSets.size(); ++j) {
      if (!baseName || from.DataSets[j].Name == *baseName) base.DataSet = j;
    }
    if (base.DataSet == from.DataSets.size()) {
      missing.push_back(std::string(window_texts::kRecipeBaseDataSet) + "「" + baseName.value_or("") + "」");
      base = CompareBase();
    }
  }
  // Called without a base as well, so that a comparison set earlier does not stay on.
  SetCompareBase(std::move(base));
}

}  // namespace corvane
