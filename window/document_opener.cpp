#include "document_opener.h"

#include <QDir>
#include <QFileInfo>

#include "platform.h"

namespace corvane {

QString LaunchFailureMessage(int code) {
  switch (code) {
    case 0: return QStringLiteral("メモリまたはリソースが足りません。");
    case kLaunchFileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case kLaunchPathNotFound: return QStringLiteral("パスが見つかりません。");
    case kLaunchAccessDenied: return QStringLiteral("アクセスは拒否されました。");
    case 11: return QStringLiteral("不正な形式の実行ファイルです。");
    case 27: return QStringLiteral("関連付けが不完全です。");
    case kLaunchNoAssociation: return QStringLiteral("関連付けが指定されていません。");
    default: return QStringLiteral("ファイルを開けません。");
  }
}

int LaunchDocument(Platform& platform, const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    return path.isEmpty() || info.absoluteDir().exists() ? kLaunchFileNotFound : kLaunchPathNotFound;
  }
  if (!info.isReadable()) return kLaunchAccessDenied;
  return platform.OpenWithDesktop(info.absoluteFilePath()) ? kLaunchAccepted : kLaunchNoAssociation;
}

bool OpenDocument(Platform& platform, QWidget* owner, const QString& path) {
  const int code = LaunchDocument(platform, path);
  if (code > kLaunchFailureLimit) return true;
  platform.ShowMessage(owner, MessageStyle::Error, LaunchFailureMessage(code));
  return false;
}

}  // namespace corvane
