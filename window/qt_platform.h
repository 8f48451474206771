// The desktop as Qt gives it: QFileDialog, QMessageBox, the clipboard,
// QDesktopServices and the override cursor.
#pragma once

#include "platform.h"

namespace corvane {

// What a message box shows of a text: a long text (such as the list of
// problems of a large OD matrix file) would push the box off the screen, so
// the box shows its first lines and carries the whole text in its details.
struct MessageParts {
  QString Shown;
  QString Details;  // empty when Shown is the whole text
};

inline constexpr int kMessageShownLines = 20;
inline constexpr int kMessageShownChars = 2000;

// Invariant: Details is empty and Shown == text, or Details == text.
MessageParts SplitLongMessage(const QString& text);

class QtPlatform final : public Platform {
 public:
  std::optional<ChosenFile> ChooseOpenFile(QWidget* owner, const QString& initialLocation, const QString& title,
                                           const QStringList& nameFilters) override;
  std::optional<SaveChoice> ChooseSaveFile(QWidget* owner, const QString& initialLocation, const QString& title,
                                           const QStringList& nameFilters, const QStringList& suffixes,
                                           int initialFilter) override;
  void ShowMessage(QWidget* owner, MessageStyle style, const QString& text) override;
  void ShowMessageWithDetails(QWidget* owner, MessageStyle style, const QString& text, const QString& details) override;
  [[nodiscard]] bool ShowMessageWithAction(QWidget* owner, MessageStyle style, const QString& text,
                                           const QString& details, const QString& actionCaption) override;
  [[nodiscard]] bool RunDialog(QDialog& dialog) override;
  [[nodiscard]] bool OpenWithDesktop(const QString& path) override;
  void SetClipboardText(const QString& text) override;
  [[nodiscard]] bool KeepClipboard(const QString& text) override;
  void SetBusyCursor() override;
  void RestoreCursor() override;
  void RunResponsively(QWidget* owner, const std::function<void()>& work, const std::function<WorkProgress()>& progress,
                       const std::function<void()>& stop) override;
  QString ProgramDirectory() const override;
  QString DocumentsDirectory() const override;
};

}  // namespace corvane
