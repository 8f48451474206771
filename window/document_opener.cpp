/*
 * Turns a path into a result code, and a failing code into a message box. OpenDocument asks
 * LaunchDocument, which checks the path before handing it to the platform, and compares the code
 * with kLaunchFailureLimit; at or below it, LaunchFailureMessage picks the text to show.
 */
#include "document_opener.h"

#include <QDir>
#include <QFileInfo>

#include "platform.h"
#include "window_texts.h"

namespace corvane {

QString LaunchFailureMessage(int code) {
  switch (code) {
    case 0: return QString::fromUtf8(window_texts::kLaunchOutOfResources);
    case kLaunchFileNotFound: return QString::fromUtf8(window_texts::kLaunchFileNotFound);
    case kLaunchPathNotFound: return QString::fromUtf8(window_texts::kLaunchPathNotFound);
    case kLaunchAccessDenied: return QString::fromUtf8(window_texts::kLaunchAccessDenied);
    case 11: return QString::fromUtf8(window_texts::kLaunchBadFormat);
    case 27: return QString::fromUtf8(window_texts::kLaunchAssociationIncomplete);
    case kLaunchNoAssociation: return QString::fromUtf8(window_texts::kLaunchNoAssociation);
    default: return QString::fromUtf8(window_texts::kLaunchFailed);
  }
}

int LaunchDocument(Platform& platform, const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    // An empty path counts as a missing file, whatever its folder. For /a/b.csv, a missing /a
    // gives kLaunchPathNotFound and an existing /a gives kLaunchFileNotFound.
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
