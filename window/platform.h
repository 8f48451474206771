// What the window needs from the desktop, behind one small interface so that
// tests can answer the file dialog and record every message without a modal
// box on the screen. The window owns no desktop call of its own.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace corvane {

enum class MessageStyle { Warning, Error, Plain };

struct ChosenFile {
  QString FullPath;
  QString FileName;     // the name without its folder, as the dialog gives it
  int FilterIndex = 0;  // the entry of `nameFilters` the user left chosen
};

struct SaveChoice {
  QString FullPath;
  int FilterIndex = 0;  // the entry of `nameFilters` the user left chosen
};

// What a long piece of work says of itself in its progress box.
struct WorkProgress {
  QString Text;
  int Percent = -1;  // the share done, 0 to 100; −1 when not known (a moving bar)
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal open-file dialog owned by `owner`: only existing files can be
  // chosen. `nameFilters` are entries such as "csvファイル(*.csv)";
  // `initialLocation` is a folder or a file (whose folder is shown), or
  // empty for the toolkit's default. Nothing when the user cancelled.
  virtual std::optional<ChosenFile> ChooseOpenFile(QWidget* owner, const QString& initialLocation,
                                                   const QString& title,
                                                   const QStringList& nameFilters) = 0;

  // A modal save dialog owned by `owner`, starting at `initialLocation` (a
  // folder, or a file name in one). `suffixes` holds one suffix per entry
  // of `nameFilters`: the dialog adds that of the chosen entry to a name
  // typed without one, and asks before replacing a file of the name it
  // gives, so the caller adds nothing afterwards. The dialog starts with
  // entry `initialFilter` chosen. Nothing when the user cancelled.
  virtual std::optional<SaveChoice> ChooseSaveFile(QWidget* owner, const QString& initialLocation,
                                                   const QString& title, const QStringList& nameFilters,
                                                   const QStringList& suffixes, int initialFilter) = 0;

  // A modal box with one OK button and the caption "Corvane"; returns when
  // the user has closed it.
  virtual void ShowMessage(QWidget* owner, MessageStyle style, const QString& text) = 0;

  // The same box with `details` in its details area, under the message,
  // for the user to open.
  virtual void ShowMessageWithDetails(QWidget* owner, MessageStyle style, const QString& text,
                                      const QString& details) = 0;

  // The same box with a second button, `actionCaption`, beside OK, and
  // `details`, when not empty, in its details area. True when the user
  // closed it with that button.
  [[nodiscard]] virtual bool ShowMessageWithAction(QWidget* owner, MessageStyle style, const QString& text,
                                                   const QString& details, const QString& actionCaption) = 0;

  // Shows `dialog` modally and returns when the user has closed it: true
  // when it was accepted.
  [[nodiscard]] virtual bool RunDialog(QDialog& dialog) = 0;

  // Hands `path` to the desktop's handler for its type without waiting for
  // it. False when the desktop refused (no handler).
  [[nodiscard]] virtual bool OpenWithDesktop(const QString& path) = 0;

  // Clears the clipboard, then sets `text` as its plain text.
  virtual void SetClipboardText(const QString& text) = 0;

  // Called as the program ends with `text`, the last report it put on the
  // clipboard: where the desktop would lose the text with the program, it
  // is kept pasteable all the same (unless something else has been put on
  // the clipboard since). False when it cannot be: the text goes with the
  // program.
  [[nodiscard]] virtual bool KeepClipboard(const QString& text) = 0;

  // The busy pointer for the whole program, and the default one again.
  virtual void SetBusyCursor() = 0;
  virtual void RestoreCursor() = 0;

  // Runs `work` to its end and returns when it has finished, while the
  // window keeps repainting. `work` may run on another thread, so it must
  // not touch widgets; the user's input waits meanwhile. When the work takes
  // longer than half a second, a progress box owned by `owner` shows what
  // `progress` (called on this thread) says.
  virtual void RunResponsively(QWidget* owner, const std::function<void()>& work,
                               const std::function<WorkProgress()>& progress, const std::function<void()>& stop) = 0;

  // The folder of the program's executable, without a trailing separator.
  virtual QString ProgramDirectory() const = 0;

  // The user's documents folder: where file dialogs start when nothing has
  // been chosen before.
  virtual QString DocumentsDirectory() const = 0;
};

}  // namespace corvane
