// The main window: the two file rows, the method choice, the data-set,
// zone and group lists, the value boxes and the commands behind them.
//
// The window owns the OD matrix store and the group table for its whole
// life. It holds no list-building, selection or report logic: it hands the
// stores and a snapshot of its controls to the aggregation layer and shows
// what comes back. Every desktop call goes through the Platform it is given.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "aggregation/report_recipe.h"
#include "aggregation/report_request.h"
#include "aggregation/report_workbook.h"
#include "core/formats/od_formats.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"
#include "compare_dialog.h"
#include "core/store/read_result.h"
#include "file_history.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace corvane {

class CheckList;
class Platform;
class ReadCount;

// The program's default font: the window system's usual Japanese UI face,
// with faces of the same metrics where it is missing.
void ApplyDefaultFont();

class FrmOD final : public QWidget {
  Q_OBJECT

 public:
  // `platform` must outlive the window.
  explicit FrmOD(Platform& platform, QWidget* parent = nullptr);

  const ODStore& Store() const { return store_; }
  const GroupTable& Groups() const { return groups_; }
  const FileHistory& History() const { return history_; }
  // True while a file is being read; commands wait until it has finished.
  bool IsReading() const { return reading_; }
  // Asks the read under way to stop, as 「中止」 does: it ends at its next
  // read and leaves its store empty, as a failed read does. Any thread.
  void StopReading() { stopRead_.store(true); }

  // Refills all five lists from both stores, with nothing selected, and
  // returns the window to method 1.
  void FillLists();

  // The handlers; an indexed group's handler receives the index.
  void MethodSwitch(int index);
  void DataSetAll(int index);
  void ClearList(int index);
  void ReadODFileCommand();
  void ReadGroupDefFileCommand();
  // Forgets the group definition file: its row and its lists empty, the
  // rest stays as it is.
  void CloseGroupDefFileCommand();
  bool GroupDefFileLoaded() const;
  // 「読み込み設定…」: the dialog again for the OD file loaded, when it was
  // read as a long table or an OMX file, and the file read again as chosen
  // there, keeping the choices made on its lists.
  void ReadSettingsCommand();
  bool ReadSettingsApply() const;
  // The read commands without their dialog: `path` is read as if it had
  // been chosen there (a file dropped on the window, given at start or
  // picked from the recent files).
  void ReadODFileAt(const QString& path);
  void ReadGroupDefFileAt(const QString& path);
  // A file of the recent list, read as `kind`; one that no longer exists
  // is said to be missing, leaves the list and changes nothing else (false).
  bool ReadRecentFile(FileKind kind, const QString& path);
  void StartCommand();
  // What reads a zone file from the recent files (the main window's map).
  void SetZoneFileReader(std::function<void(const QString&)> reader) { zoneFileReader_ = std::move(reader); }
  // The OD table of the current ticks and data sets, with the start
  // command's checks and success message.
  void ODTableCommand();
  // The OD table's switches, kept from report to report and across reads
  // while the window lives.
  const ODTableSwitches& TableSwitches() const { return tableSwitches_; }
  void SetTableSwitches(const ODTableSwitches& switches) { tableSwitches_ = switches; }
  // What the last report was made of, for a workbook of it: its selection,
  // and the files and notices of the reads as they were then.
  // What a recipe keeps of a report: the files as they were read, and
  // its table.
  struct RecipeSource {
    QString ODPath, GroupPath;  // empty: none read
    ODInputChoice ODRead;
    RecipeTable Table;
  };
  struct ReportOrigin {
    WorkbookTable Table;
    WorkbookRecord Record;
    RecipeSource Recipe;
  };
  const std::optional<ReportOrigin>& LastReportOrigin() const { return lastOrigin_; }
  // The files read now, how, and the notices their reads gave.
  WorkbookRecord CurrentWorkbookRecord() const;
  // The titles of the blocks of the last report against a base, in order;
  // empty for a report without one.
  const QStringList& LastBlockTitles() const { return lastBlockTitles_; }
  // 「比較の基準」: the dialog, and the base it sets. Every report and the
  // OD table are set against the base while one is set; a base of the file
  // read is dropped when another file is read.
  void CompareBaseCommand();
  // 小数を保つ: the decimals the OD file (and a base of another file) is
  // read keeping, 1 … 6, or 0 for whole numbers; kept between runs. A
  // change reads the files again in the new mode.
  int Decimals() const { return decimals_; }
  void SetDecimals(int decimals);
  const CompareBase& Comparison() const { return compareBase_; }
  void SetCompareBase(CompareBase base);
  // 「比較の基準: …」 while a base is set, else empty.
  QString CompareStatus() const;
  // 「集計条件を保存…」: a recipe of the last report, or of the controls
  // before the first, with the output of the last save of a result.
  void SaveRecipeCommand();
  // 「集計条件を開く…」: reads a recipe's files as the read commands do and
  // sets every tick and choice it names; the names the files no longer have
  // and the files changed since are said in one message.
  void OpenRecipeCommand();
  // The recipe at `path`, as if chosen in that dialog; false when it was
  // not valid or its files could not be read.
  bool OpenRecipeAt(const QString& path);
  // The output of a save of a result, which a recipe saved after it keeps.
  void NoteReportSaved(const RecipeOutput& output) { lastSaved_ = output; }
  void ShowFileCommand(int index);
  void HelpCommand();
  void EndCommand();

  // The parts other windows work on. The zone (0) and group (1) check-box
  // lists of the origins and of the destinations:
  CheckList* OriginList(size_t index) const { return lstOrigin_.at(index); }
  CheckList* DestinationList(size_t index) const { return lstDestination_.at(index); }
  // The request of a report command, from the controls as they stand.
  ReportRequest SnapshotRequest(ReportMethod method) const;
  // Whether the destination lists are in use: shown, as for method 1.
  bool DestinationsShown() const;
  // The file row that holds `widget` (a child of this form, or the form):
  // the OD matrix file's or the group file's; nothing elsewhere.
  std::optional<FileKind> FileRowHolding(const QWidget* widget) const;

 signals:
  // A read of either file has ended, however it ended.
  void ReadEnded();
  // The method has been switched, and with it what the window shows.
  void MethodSwitched(int index);
  // A report has been put on the clipboard; `text` is what it holds.
  // `rowHeadings`: its lines begin with a heading cell (a data set's name,
  // a row's label), as every report but a nameless total's does.
  void ReportDelivered(const QString& text, bool rowHeadings);
  // The user asked, from the success message, to see the last result.
  void ResultViewRequested();
  // The base of the comparison was set or dropped; `status` is CompareStatus().
  void CompareBaseChanged(const QString& status);
  // The decimals setting changed (from the menu or a recipe).
  void DecimalsChanged(int decimals);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  void SelectMethodOne();
  // Where the file dialog of a read command starts: the file the label
  // holds, else the folder last used, else the user's documents folder.
  QString StartLocation(const QLabel* fileLabel) const;
  // The read commands after the file choice, `chosen` false on cancel.
  void ReadODFileChosen(bool chosen);
  void ReadGroupDefFileChosen(bool chosen);
  // 「読み込み設定」 for the file at `path`, starting from `choice`; true
  // with `choice` as the user left it, false when cancelled.
  bool ChooseReadSettings(const QString& path, ODInputChoice& choice);
  // Puts a finished report on the clipboard and tells the window about it.
  void DeliverReport(const QString& text, bool rowHeadings);
  // After a file has been chosen: reads it under the busy pointer, then
  // refills the lists and enables its show button, or shows why not and
  // forgets the file.
  // A read of the file at a path, counting the bytes it has read.
  using ReadCommand = std::function<ReadResult(const std::string& path, ReadCount& count)>;
  void ReadChosenFile(FileKind kind, QLabel* fileLabel, QPushButton* showButton, const ReadCommand& read);
  // Empties the store or the group table that a read of `kind` fills.
  void EmptyReadTarget(FileKind kind);
  // After an accepted read: fills the lists. When memory runs out on the
  // way, the file just read is forgotten as after a failed read and the
  // lists show what is left (or, failing that, nothing), with the message
  // that the lists cannot be shown. False when the file was forgotten.
  bool FillListsAfterRead(FileKind kind, QLabel* fileLabel);
  // After an accepted read: its notices, and what the two files say of each
  // other when both are loaded, in one plain box; nothing without notices.
  void ShowReadNotices(std::vector<Notice> notices);
  // The request of a report command, from the controls as they stand.
  // The work of every report command: the request's checks and report, the
  // text to the clipboard, the warning or the success message (with the
  // report's notice, when it has one).
  void ReportCommand(ReportMethod method);
  // What a recipe keeps of `request` and the files read now.
  RecipeSource RecipeSourceOf(const ReportRequest& request) const;
  // Sets the controls as a recipe's table says; names no list has go to
  // `missing`, options the window has no control for to `unused`.
  void ApplyRecipeTable(const RecipeTable& table, const ODInputChoice& read, std::vector<std::string>& missing,
                        QStringList& unused);

  Platform& platform_;
  ODStore store_;
  std::optional<ReportOrigin> lastOrigin_;
  std::optional<RecipeOutput> lastSaved_;
  // The notices of the last accepted read of each file (ODMatrix, GroupDef).
  std::array<std::vector<Notice>, 2> readNotices_;
  // What the two files say of each other while both are loaded (none
  // otherwise), worked out once after they change rather than for every
  // report: with 200,000 zones that takes longer than a report.
  const std::vector<Notice>& NoticesBetweenFiles() const;
  mutable std::optional<std::vector<Notice>> between_;
  // How the OD file row reads its file: as the dialog's filter or the offer
  // for a long table chose, until another file is chosen.
  ODInputChoice odReadAs_;
  // The shape the OD file loaded was read as (Auto: none loaded).
  ODFormat odReadShape_ = ODFormat::Auto;
  GroupTable groups_;
  FileHistory history_;
  bool reading_ = false;
  std::atomic<bool> stopRead_{false};
  bool centred_ = false;
  ODTableSwitches tableSwitches_;
  CompareBase compareBase_;
  int decimals_ = 0;
  // Notes the setting and says so, reading nothing.
  void NoteDecimals(int decimals);
  // What a read of the file already loaded keeps: the ticks of the four
  // lists and the data sets chosen, by their texts, the method, and a base
  // of the file by its data set's name.
  struct KeptChoices {
    std::array<QStringList, 4> Ticked;  // lstOrigin(0), (1), lstDestination(0), (1)
    QStringList DataSets;
    int Method = 1;
    std::optional<std::string> BaseDataSet;
  };
  KeptChoices CurrentChoices() const;
  void RestoreChoices(const KeptChoices& kept);
  // Reads the OD file loaded again, as odReadAs_ now says, keeping the
  // choices made on its lists where the new lists have the same texts.
  void RereadODFile();
  std::optional<KeptChoices> keptChoices_;
  // A base of another file read in the other mode is read again in this one
  // (dropped when that fails), so that a report never mixes the two.
  void KeepBaseInMode();
  QStringList lastBlockTitles_;
  std::function<void(const QString&)> zoneFileReader_;

  // Every control by its name, as BuildControls makes them from the table.
  std::map<std::string, QWidget*> controls_;
  template <typename T>
  T* Control(const std::string& name) const;

  std::array<QWidget*, 2> fileRows_{};  // the OD matrix file's, the group file's
  QLabel* lblODFileName_ = nullptr;
  QLabel* lblGroupDefFileName_ = nullptr;
  std::array<QPushButton*, 2> cmdShowFile_{};
  std::array<QRadioButton*, 2> optShori_{};
  std::array<QGroupBox*, 2> framShori_{};
  QGroupBox* framOD_Val_ = nullptr;
  QListWidget* lstDataSet_ = nullptr;
  std::array<CheckList*, 2> lstOrigin_{};
  std::array<CheckList*, 2> lstDestination_{};
  QCheckBox* chkDataSetNameOut_ = nullptr;
  QCheckBox* chkEachArea_ = nullptr;
  std::array<QCheckBox*, 3> chkOD_Val_{};
  std::array<QCheckBox*, 5> chkShukei_{};
};

}  // namespace corvane
