/*
 * Asks for an input file through the platform's dialog and records the answer in a label, the name
 * as its caption and the path as a property. ChooseFile and ChooseODFile build the filter text,
 * ShowOpenDialog turns it into dialog entries and runs the dialog, and MendChosenPath settles the
 * path before SetFileLabel stores it. The label is written only after a confirmed choice, so a
 * cancel leaves it alone.
 */
#include "file_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "platform.h"
#include "window_texts.h"
#include "window_widgets.h"

namespace corvane {

// A label that was never given a path has no such property, and the invalid variant reads as an
// empty string.
QString HiddenValue(const QLabel* label) { return label->property(kHiddenValueProperty).toString(); }

void SetFileLabel(QLabel* label, const QString& caption, const QString& hiddenValue) {
  // A long name is cut in the middle, keeping its extension; the tooltip
  // gives the full path.
  SetElidedText(label, caption, QDir::toNativeSeparators(hiddenValue));
  // The path is kept exactly as given; only the tooltip gets the system's own separators.
  label->setProperty(kHiddenValueProperty, hiddenValue);
}

QString MakeFilterText(const QString& extension) {
  return extension + QString::fromUtf8(window_texts::kFilterSuffix) + QStringLiteral("\t*.") + extension + u'\t';
}

// "csv\t*.csv\t" splits into "csv", "*.csv" and an empty piece. The first two become "csv(*.csv)",
// and at i = 2 the test 3 < 3 ends the loop.
QStringList PairFilterPieces(const QString& filterText) {
  const QStringList pieces = filterText.split(u'\t');
  QStringList entries;
  // Pieces 0 and 1 form the first pair, 2 and 3 the next, and so on.
  for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) entries << pieces[i] + u'(' + pieces[i + 1] + u')';
  return entries;
}

// The dot is looked for in the whole path, folders included. "/data/od" with "csv" becomes
// "/data/od.csv" only when the first does not exist and the second does.
QString MendChosenPath(const QString& chosenPath, const QString& extension) {
  if (chosenPath.contains(u'.')) return chosenPath;
  const QString extended = chosenPath + u'.' + extension;
  if (!QFileInfo::exists(chosenPath) && QFileInfo::exists(extended)) return extended;
  return chosenPath;
}

bool ShowOpenDialog(Platform& platform, QWidget* owner, const QString& initialDirectory, const QString& dialogTitle,
                    const QString& filterText, QString& fullPath, QString& fileName, const QStringList& moreFilters,
                    int* filterIndex) {
  // The entries of `filterText` come first, so `moreFilters` is numbered after them in the index
  // handed back.
  const std::optional<ChosenFile> chosen =
      platform.ChooseOpenFile(owner, initialDirectory, dialogTitle, PairFilterPieces(filterText) + moreFilters);
  if (!chosen) return false;
  fullPath = chosen->FullPath;
  fileName = chosen->FileName;
  if (filterIndex != nullptr) *filterIndex = chosen->FilterIndex;
  return true;
}

bool ChooseFile(Platform& platform, QWidget* owner, QLabel* fileLabel, const QString& extension,
                const QString& startingLocation) {
  QString fullPath;
  QString fileName;
  if (!ShowOpenDialog(platform, owner, startingLocation, QString::fromUtf8(window_texts::kOpenDialogTitle),
                      MakeFilterText(extension), fullPath, fileName, {QString::fromUtf8(window_texts::kFilterAllFiles)})) {
    return false;
  }
  SetFileLabel(fileLabel, fileName, MendChosenPath(fullPath, extension));
  return true;
}

bool ChooseODFile(Platform& platform, QWidget* owner, QLabel* fileLabel, const QString& startingLocation,
                  ODFileFilter& filter) {
  QString fullPath;
  QString fileName;
  int index = 0;
  // This order fixes the numbers tested below: 0 is csv, 1 OMX, 2 the long table and 3 every file.
  const QStringList more = {QString::fromUtf8(window_texts::kFilterOmx), QString::fromUtf8(window_texts::kFilterLongTable),
                            QString::fromUtf8(window_texts::kFilterAllFiles)};
  if (!ShowOpenDialog(platform, owner, startingLocation, QString::fromUtf8(window_texts::kOpenDialogTitle),
                      MakeFilterText(QStringLiteral("csv")), fullPath, fileName, more, &index)) {
    return false;
  }
  // The csv entry and every file leave the shape to the file.
  filter = index == 1 ? ODFileFilter::Omx : index == 2 ? ODFileFilter::LongTable : ODFileFilter::Matrix;
  // A long table is mended with "csv" too, having no extension of its own here.
  SetFileLabel(fileLabel, fileName, MendChosenPath(fullPath, filter == ODFileFilter::Omx ? QStringLiteral("omx") : QStringLiteral("csv")));
  return true;
}

}  // namespace corvane
