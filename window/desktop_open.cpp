#include "desktop_open.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

namespace corvane {

std::optional<bool> OpenWithXdgOpen(const QString& path) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return std::nullopt;
  // xdg-open's exit code is the verdict; a detached shell writes it to a
  // file, since the program may end before xdg-open does.
  QTemporaryFile status;
  if (!status.open()) return std::nullopt;
  status.close();
  // The shell clears the verdict away itself a little later, read or not.
  const QString script =
      QStringLiteral("\"$0\" \"$1\" >/dev/null 2>&1; echo $? > \"$2.done\"; sleep 5; rm -f \"$2.done\"");
  if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, opener, path, status.fileName()})) {
    return std::nullopt;
  }
  QFile done(status.fileName() + QStringLiteral(".done"));
  const QDeadlineTimer deadline(kOpenerWaitMs);
  while (!deadline.hasExpired()) {
    if (done.exists() && done.open(QIODevice::ReadOnly)) {
      const QByteArray code = done.readAll().trimmed();
      done.close();
      if (!code.isEmpty()) {
        done.remove();
        return code == "0";
      }
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QThread::msleep(20);
  }
  // Still at work: a program is starting in the foreground of xdg-open.
  return true;
}

}  // namespace corvane
