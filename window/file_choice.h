// Choosing an input file: the filter of the open-file dialog, the dialog
// call and the recording of the choice in a file label.
#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace corvane {

class Platform;

// A file label shows the chosen file's name as its caption and keeps the
// full path, or "" when none, as this property.
inline constexpr char kHiddenValueProperty[] = "hiddenValue";
QString HiddenValue(const QLabel* label);
void SetFileLabel(QLabel* label, const QString& caption, const QString& hiddenValue);

// The filter text for one extension: the extension and "ファイル", TAB,
// "*." and the extension, TAB. For "csv": "csvファイル\t*.csv\t".
QString MakeFilterText(const QString& extension);

// Cuts the filter text at every TAB and pairs the pieces in order, each
// pair a description and a pattern, into dialog entries "description(pattern)".
// An unpaired last piece, such as the empty one after a final TAB, is dropped.
QStringList PairFilterPieces(const QString& filterText);

// The path to read for a chosen file. The dialog returns only files that
// exist, so the path is used as it stands; only a path without any "." that
// does not exist while the one with "." and `extension` does gets them added.
QString MendChosenPath(const QString& chosenPath, const QString& extension);

// Shows the open-file dialog with the entries of `filterText` and then
// `moreFilters`. True when the user chose a file; then `fullPath`,
// `fileName` and `filterIndex` (the entry left chosen) are set. False on
// cancel; they are not touched.
[[nodiscard]] bool ShowOpenDialog(Platform& platform, QWidget* owner, const QString& initialDirectory,
                                  const QString& dialogTitle, const QString& filterText, QString& fullPath,
                                  QString& fileName, const QStringList& moreFilters = {}, int* filterIndex = nullptr);

// Lets the user choose a file of `extension` (without the dot), starting at
// `startingLocation`. True: `fileLabel` shows the chosen name and holds the
// path to read. False (cancelled): the label is unchanged.
[[nodiscard]] bool ChooseFile(Platform& platform, QWidget* owner, QLabel* fileLabel, const QString& extension,
                              const QString& startingLocation);

// The OD file row's dialog entries after the csv one: an OMX file, and a
// long table, which is read as one whatever its name.
enum class ODFileFilter { Matrix, Omx, LongTable };

// ChooseFile for the OD file row, with its three entries; `filter` says
// which one the user left chosen.
[[nodiscard]] bool ChooseODFile(Platform& platform, QWidget* owner, QLabel* fileLabel, const QString& startingLocation,
                                ODFileFilter& filter);

}  // namespace corvane
