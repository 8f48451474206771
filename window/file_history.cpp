/*
 * Keeps the window's memory between runs in one settings file. The class holds no state: each
 * method opens the settings anew through Store, so separate FileHistory objects see the same
 * values. The options an OD file was read with are stored apart from the recent list and tied to
 * it by absolute path. NoteRead therefore has to come before NoteReadAs, which drops the options
 * of files that are no longer in the list.
 */
#include "file_history.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "core/text/decimal_text.h"

namespace corvane {
namespace {

// These names are what the settings file holds, so renaming one loses the value users have already
// saved under it.
constexpr char kLastFolderKey[] = "LastFolder";
constexpr char kLastSaveFolderKey[] = "LastSaveFolder";
constexpr char kLastSaveFormatKey[] = "LastSaveFormat";
// Per recent OD file: its path, then the options it was read with.
constexpr char kReadAsKey[] = "RecentODReadAs";
constexpr char kShadingKey[] = "ResultShading";
constexpr char kDecimalsKey[] = "Decimals";

// An INI file on every system, on Windows too rather than the registry: the
// settings stay in one file of the user's profile.
QSettings Store() {
  // QSettings cannot be copied; returning it directly constructs it in the caller's place.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"), QStringLiteral("Corvane"));
}

QString RecentKey(FileKind kind) {
  switch (kind) {
    case FileKind::ODMatrix: return QStringLiteral("RecentODFiles");
    case FileKind::GroupDef: return QStringLiteral("RecentGroupDefFiles");
    case FileKind::Zones: return QStringLiteral("RecentZoneFiles");
    case FileKind::Recipe: break;
  }
  return QStringLiteral("RecentRecipes");
}

// The folder kept under `key`, while it still exists.
QString ExistingFolder(const char* key) {
  const QString folder = Store().value(QString::fromLatin1(key)).toString();
  // The empty case is tested first because a QDir made from an empty string means the current
  // directory, which would pass as existing. A folder that is missing now keeps its key and is
  // offered again once it is back.
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

}  // namespace

QString FileHistory::LastFolder() const { return ExistingFolder(kLastFolderKey); }

// An INI file may give a list of one back as a plain string, which toStringList turns into a list
// again.
QStringList FileHistory::RecentFiles(FileKind kind) const { return Store().value(RecentKey(kind)).toStringList(); }

void FileHistory::NoteChosen(const QString& path) {
  Store().setValue(QString::fromLatin1(kLastFolderKey), QFileInfo(path).absolutePath());
}

// Removing the path before putting it in front keeps it listed once. Reading the third file of a
// list again moves it to the top, and the list keeps its length.
void FileHistory::NoteRead(FileKind kind, const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList recent = RecentFiles(kind);
  recent.removeAll(absolute);
  recent.prepend(absolute);
  // A ninth file pushes out the one read longest ago.
  if (recent.size() > kRecentFileCount) recent.resize(kRecentFileCount);
  Store().setValue(RecentKey(kind), recent);
}

// Rebuilds the whole list, leaving out the old entry of this path and those of files no longer
// recent. With no `args`, the path ends up without an entry.
void FileHistory::NoteReadAs(const QString& path, const std::vector<std::string>& args) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QStringList recent = RecentFiles(FileKind::ODMatrix);
  QVariantList kept;
  for (const QVariant& entry : Store().value(QString::fromLatin1(kReadAsKey)).toList()) {
    const QStringList fields = entry.toStringList();
    if (!fields.isEmpty() && fields.front() != absolute && recent.contains(fields.front())) kept.push_back(entry);
  }
  if (!args.empty()) {
    QStringList fields{absolute};
    for (const std::string& arg : args) fields.push_back(QString::fromStdString(arg));
    // The path and its options go in as one nested list, so entries may differ in length: a path
    // with two options is an entry of three strings.
    kept.push_back(fields);
  }
  Store().setValue(QString::fromLatin1(kReadAsKey), kept);
}

std::vector<std::string> FileHistory::ReadAs(const QString& path) const {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  std::vector<std::string> args;
  for (const QVariant& entry : Store().value(QString::fromLatin1(kReadAsKey)).toList()) {
    const QStringList fields = entry.toStringList();
    if (fields.isEmpty() || fields.front() != absolute) continue;
    // Field 0 is the path, so the options start at 1.
    for (qsizetype k = 1; k < fields.size(); ++k) args.push_back(fields[k].toStdString());
  }
  return args;
}

// Writes only when something was removed. Options noted for an OD file stay stored until the next
// NoteReadAs clears them out.
void FileHistory::Forget(FileKind kind, const QString& path) {
  QStringList recent = RecentFiles(kind);
  if (recent.removeAll(QFileInfo(path).absoluteFilePath()) > 0) Store().setValue(RecentKey(kind), recent);
}

QString FileHistory::LastSaveFolder() const { return ExistingFolder(kLastSaveFolderKey); }

QString FileHistory::LastSaveFormat() const { return Store().value(QString::fromLatin1(kLastSaveFormatKey)).toString(); }

void FileHistory::NoteSaved(const QString& path, const QString& format) {
  QSettings store = Store();
  store.setValue(QString::fromLatin1(kLastSaveFolderKey), QFileInfo(path).absolutePath());
  store.setValue(QString::fromLatin1(kLastSaveFormatKey), format);
}

// The settings file can be edited by hand, so a number out of range or a text that is no number
// counts as 0 rather than being moved to the nearest limit.
int FileHistory::Decimals() const {
  const int decimals = Store().value(QString::fromLatin1(kDecimalsKey), 0).toInt();
  return decimals >= 0 && decimals <= kMaxDecimals ? decimals : 0;
}

// Stored as given; the range is checked when Decimals reads it back.
void FileHistory::NoteDecimals(int decimals) { Store().setValue(QString::fromLatin1(kDecimalsKey), decimals); }

bool FileHistory::ShadingShown() const { return Store().value(QString::fromLatin1(kShadingKey), true).toBool(); }

void FileHistory::NoteShadingShown(bool shown) { Store().setValue(QString::fromLatin1(kShadingKey), shown); }

}  // namespace corvane
