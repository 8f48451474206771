#include "qt_platform.h"
#include "window_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

#include "responsive_run.h"

namespace corvane {

MessageParts SplitLongMessage(const QString& text) {
  // Count lines as the box shows them: CR LF, lone CR and lone LF all break.
  int lines = 0;
  qsizetype cut = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool lineEnd = c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'));
    if (!lineEnd) continue;
    if (++lines == kMessageShownLines) {
      cut = i + 1;
      break;
    }
  }
  if (cut < 0 && text.size() <= kMessageShownChars) return {text, QString()};
  if (cut < 0 || cut > kMessageShownChars) cut = kMessageShownChars;
  if (cut >= text.size()) return {text, QString()};
  QString shown = text.left(cut);
  if (!shown.endsWith(u'\n')) shown += QStringLiteral("\r\n");
  shown += QString::fromUtf8(window_texts::kMessageCut);
  return {shown, text};
}

std::optional<ChosenFile> QtPlatform::ChooseOpenFile(QWidget* owner, const QString& initialLocation,
                                                     const QString& title, const QStringList& nameFilters) {
  // A starting location that names a file opens its folder with that file
  // selected; the dialog accepts only existing files.
  const QString path = QFileDialog::getOpenFileName(owner, title, initialLocation, nameFilters.join(QStringLiteral(";;")));
  if (path.isEmpty()) return std::nullopt;
  return ChosenFile{path, QFileInfo(path).fileName()};
}

std::optional<SaveChoice> QtPlatform::ChooseSaveFile(QWidget* owner, const QString& initialLocation,
                                                     const QString& title, const QStringList& nameFilters) {
  QString chosenFilter;
  const QString path = QFileDialog::getSaveFileName(owner, title, initialLocation, nameFilters.join(QStringLiteral(";;")),
                                                    &chosenFilter);
  if (path.isEmpty()) return std::nullopt;
  return SaveChoice{path, std::max(0, static_cast<int>(nameFilters.indexOf(chosenFilter)))};
}

namespace {

// Shows the box; `actionCaption`, when not empty, adds a second button.
// True when the box was closed with that button.
bool ShowBox(QWidget* owner, MessageStyle style, const QString& text, const QString& actionCaption) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if (style == MessageStyle::Warning) icon = QMessageBox::Warning;
  if (style == MessageStyle::Error) icon = QMessageBox::Critical;
  const MessageParts parts = SplitLongMessage(text);
  QMessageBox box(icon, QString::fromUtf8(window_texts::kProgramName), parts.Shown, QMessageBox::Ok, owner);
  // Zone and data-set names come from the files; never read them as markup.
  box.setTextFormat(Qt::PlainText);
  if (!parts.Details.isEmpty()) box.setDetailedText(parts.Details);
  QPushButton* action = actionCaption.isEmpty() ? nullptr : box.addButton(actionCaption, QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return action != nullptr && box.clickedButton() == action;
}

}  // namespace

void QtPlatform::ShowMessage(QWidget* owner, MessageStyle style, const QString& text) {
  (void)ShowBox(owner, style, text, QString());
}

bool QtPlatform::ShowMessageWithAction(QWidget* owner, MessageStyle style, const QString& text,
                                       const QString& actionCaption) {
  return ShowBox(owner, style, text, actionCaption);
}

bool QtPlatform::OpenWithDesktop(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtPlatform::SetClipboardText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

void QtPlatform::SetBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPlatform::RestoreCursor() { QApplication::restoreOverrideCursor(); }

void QtPlatform::RunResponsively(QWidget* owner, const std::function<void()>& work,
                                 const std::function<QString()>& progress) {
  corvane::RunResponsively(owner, work, progress);
}

QString QtPlatform::ProgramDirectory() const { return QCoreApplication::applicationDirPath(); }

QString QtPlatform::DocumentsDirectory() const {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace corvane
