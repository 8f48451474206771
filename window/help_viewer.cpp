/*
 * Loads a UTF-8 text file and shows it in a dialog that is built on the first call and reused
 * after that. The file is opened and read before any widget is touched, so a failed open leaves an
 * existing viewer as it was.
 */
#include "help_viewer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "window_placement.h"
#include "window_texts.h"

namespace corvane {

bool ShowHelpViewer(QWidget* owner, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(file.readAll());

  // The object name is the only link to an earlier viewer, as no pointer is kept here. The owner
  // must not be null; as the parent, it deletes the dialog.
  auto* viewer = owner->findChild<QDialog*>(QString::fromLatin1(kHelpViewerName));
  if (viewer == nullptr) {
    viewer = new QDialog(owner);
    viewer->setObjectName(QString::fromLatin1(kHelpViewerName));
    viewer->setWindowTitle(QString::fromUtf8(window_texts::kHelpViewerTitle));
    auto* page = new QPlainTextEdit(viewer);
    page->setObjectName(QStringLiteral("txtHelp"));
    page->setReadOnly(true);
    page->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The document lines up its underlines and indents by character: a
    // face whose every full-width character is two half-width ones wide.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamilies({QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                       fixed.family()});
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    fixed.setPointSizeF(10);
    page->setFont(fixed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, viewer);
    // Close has the reject role, and reject() only hides the dialog, so the next call finds it
    // again instead of building another.
    QObject::connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::reject);
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(page);
    layout->addWidget(buttons);
    viewer->resize(QSize(720, 600).boundedTo(AvailableRoom(owner)));
    PlaceBeside(viewer, owner->window());
  }
  viewer->findChild<QPlainTextEdit*>(QStringLiteral("txtHelp"))->setPlainText(text);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

}  // namespace corvane
