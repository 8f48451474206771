// corvane: the main window on the desktop.
#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include "frm_od.h"
#include "main_window.h"
#include "qt_platform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  // Qt's own texts (the details button of a long message, the file
  // dialog's buttons) in Japanese, like the rest of the window.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslator);
  }
  corvane::ApplyDefaultFont();
  corvane::QtPlatform platform;
  corvane::MainWindow window(platform);
  window.show();
  // Files given on the command line, as a file manager's "open with" does.
  QTimer::singleShot(0, &window, [&window] { window.OpenStartupFiles(QCoreApplication::arguments().mid(1)); });
  return QApplication::exec();
}
