#include "qt_platform.h"
#include "window_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "clipboard_keeper.h"
#include "desktop_open.h"
#include "responsive_run.h"
#include "window_placement.h"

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
  // A character beyond the BMP is two UTF-16 units: cut before it, not
  // between them.
  if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
  QString shown = text.left(cut);
  if (!shown.endsWith(u'\n')) shown += QStringLiteral("\r\n");
  shown += QString::fromUtf8(window_texts::kMessageCut);
  return {shown, text};
}

namespace {

// The file dialog's size and date columns in Japanese, whatever the
// system's locale: Qt's file model writes them in the system's.
class JapaneseFileColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || (index.column() != 1 && index.column() != 3)) {
      return QIdentityProxyModel::data(index, role);
    }
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    if (index.column() == 3) return japanese.toString(info.lastModified(), QStringLiteral("yyyy/MM/dd HH:mm"));
    if (info.isDir()) return QString();
    return japanese.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
  }
};

// Qt's own file dialog, the same on every desktop: it speaks the program's
// language (Qt's Japanese translations and locale, dates included), and it
// opens large enough to show its name, size, type and date columns.
// `suffixes`, when given, are the default suffixes of the filters, in the
// same order; the dialog starts with filter `initialFilter` chosen. Nothing
// when the user cancelled; otherwise the path and the filter chosen.
std::optional<std::pair<QString, QString>> RunFileDialog(QWidget* owner, QFileDialog::AcceptMode mode,
                                                         const QString& initialLocation, const QString& title,
                                                         const QStringList& nameFilters,
                                                         const QStringList& suffixes = {}, int initialFilter = 0) {
  QFileDialog dialog(owner, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(nameFilters);
  if (initialFilter < 0 || initialFilter >= nameFilters.size()) initialFilter = 0;
  if (initialFilter > 0) dialog.selectNameFilter(nameFilters[initialFilter]);
  // The dialog adds the suffix itself, before it looks for a file to
  // replace: a name typed without one is checked as the name it saves to.
  if (!suffixes.isEmpty()) {
    dialog.setDefaultSuffix(suffixes.value(initialFilter, suffixes.front()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
      const qsizetype index = nameFilters.indexOf(filter);
      if (index >= 0 && index < suffixes.size()) dialog.setDefaultSuffix(suffixes[index]);
    });
  }
  // A starting location that names a file opens its folder with that file
  // selected (for a save, the file need not exist yet). A folder that does
  // not exist, such as a documents folder never made, opens the nearest
  // one that does, with no name filled in.
  const QFileInfo start(initialLocation);
  if (!initialLocation.isEmpty() && start.isDir()) {
    dialog.setDirectory(initialLocation);
  } else if (!initialLocation.isEmpty() && (start.isFile() || mode == QFileDialog::AcceptSave)) {
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  } else if (!initialLocation.isEmpty()) {
    QDir folder(start.absoluteFilePath());
    while (!folder.exists() && folder.cdUp()) {
    }
    dialog.setDirectory(folder.exists() ? folder.absolutePath() : QDir::homePath());
  }
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setProxyModel(new JapaneseFileColumns(&dialog));
  dialog.resize(QSize(860, 520).boundedTo(AvailableRoom(owner)));
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const int widths[] = {0, 90, 170, 130};
    for (int column = 1; column < 4; ++column) {
      header->setSectionResizeMode(column, QHeaderView::Interactive);
      header->resizeSection(column, widths[column]);
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::make_pair(dialog.selectedFiles().front(), dialog.selectedNameFilter());
}

}  // namespace

std::optional<ChosenFile> QtPlatform::ChooseOpenFile(QWidget* owner, const QString& initialLocation,
                                                     const QString& title, const QStringList& nameFilters) {
  const auto chosen = RunFileDialog(owner, QFileDialog::AcceptOpen, initialLocation, title, nameFilters);
  if (!chosen) return std::nullopt;
  return ChosenFile{chosen->first, QFileInfo(chosen->first).fileName(),
                    std::max(0, static_cast<int>(nameFilters.indexOf(chosen->second)))};
}

std::optional<SaveChoice> QtPlatform::ChooseSaveFile(QWidget* owner, const QString& initialLocation,
                                                     const QString& title, const QStringList& nameFilters,
                                                     const QStringList& suffixes, int initialFilter) {
  // The dialog asks before it replaces a file.
  const auto chosen =
      RunFileDialog(owner, QFileDialog::AcceptSave, initialLocation, title, nameFilters, suffixes, initialFilter);
  if (!chosen) return std::nullopt;
  return SaveChoice{chosen->first, std::max(0, static_cast<int>(nameFilters.indexOf(chosen->second)))};
}

namespace {

// Shows the box; `actionCaption`, when not empty, adds a second button.
// `details`, when not empty, go in the details area, after the whole text
// of a message too long for the box. True when the box was closed with the
// second button.
bool ShowBox(QWidget* owner, MessageStyle style, const QString& text, const QString& actionCaption,
             const QString& details = QString()) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if (style == MessageStyle::Warning) icon = QMessageBox::Warning;
  if (style == MessageStyle::Error) icon = QMessageBox::Critical;
  const MessageParts parts = SplitLongMessage(text);
  QMessageBox box(icon, QString::fromUtf8(window_texts::kProgramName), parts.Shown, QMessageBox::Ok, owner);
  // Zone and data-set names come from the files; never read them as markup.
  box.setTextFormat(Qt::PlainText);
  QString detailed = parts.Details;
  if (!details.isEmpty()) detailed += (detailed.isEmpty() ? QString() : QStringLiteral("\n")) + details;
  if (!detailed.isEmpty()) box.setDetailedText(detailed);
  QPushButton* action = actionCaption.isEmpty() ? nullptr : box.addButton(actionCaption, QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return action != nullptr && box.clickedButton() == action;
}

}  // namespace

void QtPlatform::ShowMessage(QWidget* owner, MessageStyle style, const QString& text) {
  (void)ShowBox(owner, style, text, QString());
}

void QtPlatform::ShowMessageWithDetails(QWidget* owner, MessageStyle style, const QString& text,
                                        const QString& details) {
  (void)ShowBox(owner, style, text, QString(), details);
}

bool QtPlatform::ShowMessageWithAction(QWidget* owner, MessageStyle style, const QString& text,
                                       const QString& details, const QString& actionCaption) {
  return ShowBox(owner, style, text, actionCaption, details);
}

bool QtPlatform::RunDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

bool QtPlatform::OpenWithDesktop(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // Qt only starts xdg-open and never hears whether it found a program.
  if (const std::optional<bool> opened = OpenWithXdgOpen(path)) return *opened;
#endif
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtPlatform::SetClipboardText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

bool QtPlatform::KeepClipboard(const QString& text) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->ownsClipboard() || clipboard->text() != text || DesktopKeepsClipboard()) return true;
  return StartClipboardKeeper(text).has_value();
}

void QtPlatform::SetBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPlatform::RestoreCursor() { QApplication::restoreOverrideCursor(); }

void QtPlatform::RunResponsively(QWidget* owner, const std::function<void()>& work,
                                 const std::function<WorkProgress()>& progress, const std::function<void()>& stop) {
  corvane::RunResponsively(owner, work, progress, stop);
}

QString QtPlatform::ProgramDirectory() const { return QCoreApplication::applicationDirPath(); }

QString QtPlatform::DocumentsDirectory() const {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace corvane
