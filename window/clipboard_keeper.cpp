#include "clipboard_keeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <cstdlib>
#include <cstring>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace corvane {
namespace {

#ifdef CORVANE_HAVE_XCB
// Whether some program owns the CLIPBOARD_MANAGER selection, as a clipboard
// manager does for as long as it runs.
bool ClipboardManagerRuns() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  constexpr char kName[] = "CLIPBOARD_MANAGER";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(kName), kName), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (owner == nullptr) return false;
  const bool owned = owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}
#endif

}  // namespace

bool DesktopKeepsClipboard() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
#ifdef CORVANE_HAVE_XCB
  return ClipboardManagerRuns();
#else
  return false;
#endif
}

bool StartClipboardKeeper(const QString& text) {
  QTemporaryFile file;
  file.setAutoRemove(false);  // the keeper deletes it once it has read it
  if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) return false;
  file.close();
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(),
                               {QString::fromLatin1(kKeepClipboardOption), file.fileName()})) {
    file.remove();
    return false;
  }
  // The keeper owns the clipboard once this program no longer does; until
  // then ending would leave the clipboard empty for a moment.
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QDeadlineTimer deadline(3000);
  while (clipboard->ownsClipboard() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

int RunClipboardKeeper(const QString& textFile) {
  QFile file(textFile);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QString text = QString::fromUtf8(file.readAll());
  file.close();
  file.remove();
  QClipboard* clipboard = QGuiApplication::clipboard();
  QObject::connect(clipboard, &QClipboard::changed, qApp, [clipboard](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
  });
  clipboard->setText(text);
  return QCoreApplication::exec();
}

}  // namespace corvane
