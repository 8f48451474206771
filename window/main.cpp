// corvane: the main window on the desktop.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "clipboard_keeper.h"
#include "frm_od.h"
#include "main_window.h"
#include "qt_platform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  // A copy started by the program as it ended, only to keep its last
  // report on the clipboard.
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == QLatin1String(corvane::kKeepClipboardOption)) {
    return corvane::RunClipboardKeeper(arguments[2]);
  }
  // Dates and numbers in Japanese, as in the file dialog.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  // Qt's own texts (the details button of a long message, the file
  // dialog's buttons) in Japanese, like the rest of the window.
  // The Windows build carries them in its resources (a static Qt has no
  // translations folder of its own).
  QTranslator qtTranslator;
  for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/corvane/i18n")}) {
    if (qtTranslator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
      QApplication::installTranslator(&qtTranslator);
      break;
    }
  }
  corvane::ApplyDefaultFont();
  corvane::QtPlatform platform;
  corvane::MainWindow window(platform);
  window.show();
  // Files given on the command line, as a file manager's "open with" does.
  QTimer::singleShot(0, &window, [&window, arguments] { window.OpenStartupFiles(arguments.mid(1)); });
  return QApplication::exec();
}
