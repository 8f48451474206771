// corvane: the main window on the desktop.
#include <QApplication>

#include "frm_od.h"
#include "qt_platform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  corvane::ApplyDefaultFont();
  corvane::QtPlatform platform;
  corvane::FrmOD window(platform);
  window.show();
  return QApplication::exec();
}
