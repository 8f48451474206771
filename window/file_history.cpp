#include "file_history.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace corvane {
namespace {

constexpr char kLastFolderKey[] = "LastFolder";
constexpr char kLastSaveFolderKey[] = "LastSaveFolder";
constexpr char kLastSaveFormatKey[] = "LastSaveFormat";

QSettings Store() { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")); }

QString RecentKey(FileKind kind) {
  switch (kind) {
    case FileKind::ODMatrix: return QStringLiteral("RecentODFiles");
    case FileKind::GroupDef: return QStringLiteral("RecentGroupDefFiles");
    case FileKind::Recipe: break;
  }
  return QStringLiteral("RecentRecipes");
}

// The folder kept under `key`, while it still exists.
QString ExistingFolder(const char* key) {
  const QString folder = Store().value(QString::fromLatin1(key)).toString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

}  // namespace

QString FileHistory::LastFolder() const { return ExistingFolder(kLastFolderKey); }

QStringList FileHistory::RecentFiles(FileKind kind) const { return Store().value(RecentKey(kind)).toStringList(); }

void FileHistory::NoteChosen(const QString& path) {
  Store().setValue(QString::fromLatin1(kLastFolderKey), QFileInfo(path).absolutePath());
}

void FileHistory::NoteRead(FileKind kind, const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList recent = RecentFiles(kind);
  recent.removeAll(absolute);
  recent.prepend(absolute);
  if (recent.size() > kRecentFileCount) recent.resize(kRecentFileCount);
  Store().setValue(RecentKey(kind), recent);
}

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

}  // namespace corvane
