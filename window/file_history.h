// What the window remembers between runs: the folder of the last file
// chosen, the last files read of each kind, where and how the last result
// was saved, and whether the result view shades its tables. Kept with
// QSettings under "Corvane"; nothing else is stored.
#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace corvane {

enum class FileKind { ODMatrix, GroupDef, Recipe, Zones };

inline constexpr qsizetype kRecentFileCount = 8;

class FileHistory {
 public:
  // The folder of the last file chosen or read, in this run or an earlier
  // one; empty when there is none or it no longer exists.
  QString LastFolder() const;

  // The last files of `kind` that were read successfully, the newest first,
  // at most kRecentFileCount, each once.
  QStringList RecentFiles(FileKind kind) const;

  // Notes that `path` was chosen: its folder becomes the last folder.
  void NoteChosen(const QString& path);
  // Notes that `path` was read successfully as `kind`.
  void NoteRead(FileKind kind, const QString& path);
  // Notes how the OD file at `path` was read (corvane-report's reading
  // options), for as long as it stays among the recent files.
  void NoteReadAs(const QString& path, const std::vector<std::string>& args);
  // The reading options noted for `path`; empty when none were.
  std::vector<std::string> ReadAs(const QString& path) const;
  // Takes `path` off the recent files of `kind`.
  void Forget(FileKind kind, const QString& path);

  // The folder of the last result saved, in this run or an earlier one;
  // empty when there is none or it no longer exists.
  QString LastSaveFolder() const;
  // The format of the last result saved, as the save names it; empty when
  // nothing has been saved.
  QString LastSaveFormat() const;
  // Notes that a result was saved to `path` in format `format`.
  void NoteSaved(const QString& path, const QString& format);

  // The decimals the OD file is read keeping (小数を保つ), 1 … 6, or 0 for
  // whole numbers (the default).
  int Decimals() const;
  void NoteDecimals(int decimals);

  // The result view's switch 「色分け」: on until it is turned off.
  bool ShadingShown() const;
  void NoteShadingShown(bool shown);
};

}  // namespace corvane
