// A desktop for tests: answers the file dialog from a queue and records
// every dialog, message, document, clipboard text and cursor change, in the
// order they happened, without showing anything.
#pragma once

#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform.h"

namespace corvane::testing {

// A text's UTF-8 bytes, to compare with the texts of the headers and to
// print readably when a check fails.
inline std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The tests run headless; the application exists once, made on first use,
// so that listing the tests needs no display. What the window remembers
// between runs lives in a temporary folder of the test process, emptied by
// every call, so that each test starts as a first run.
inline void EnsureApplication() {
  static QTemporaryDir settingsFolder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"), QStringLiteral("Corvane")).clear();
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "window_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

struct DialogCall {
  QString InitialLocation;
  QString Title;
  QStringList Filters;
};

struct SaveCall {
  QString InitialLocation;
  QString Title;
  QStringList Filters;
  QStringList Suffixes;
  int InitialFilter = 0;
};

struct Message {
  MessageStyle Style;
  QString Text;
  bool WhileBusy;  // shown while the busy pointer was up
  QString Action;  // the caption of a second button, or empty
  QString Details;  // the text of the details area, or empty
};

class FakePlatform final : public Platform {
 public:
  std::deque<std::optional<QString>> Answers;  // a path to choose, or nothing for cancel
  int FilterAnswer = 0;                        // the filter left chosen with each answer
  std::vector<DialogCall> Dialogs;
  std::deque<std::optional<SaveChoice>> SaveAnswers;  // where to save, or nothing for cancel
  std::vector<SaveCall> SaveDialogs;
  std::vector<Message> Messages;
  std::vector<QString> Opened;
  bool DesktopAccepts = true;
  // Answers each dialog run through RunDialog (the 読み込み設定 dialog):
  // drives it and says whether it was accepted. Unset, a dialog is
  // accepted as it opened.
  std::function<bool(QDialog&)> DialogAnswer;
  std::vector<QString> DialogsRun;  // the object names of those dialogs
  bool TakeAction = false;  // close a box with two buttons by its second
  int Runs = 0;             // calls of RunResponsively
  std::function<void(const std::function<WorkProgress()>& progress)> DuringWork;
  // Runs after the work, as what the work threw comes back (or as the
  // moment just after it).
  std::function<void()> AfterWork;
  // The last run's way to stop its work.
  std::function<void()> Stop;
  // When set, runs each responsive run instead of the above (the real one
  // on a thread of its own, say).
  std::function<void(QWidget*, const std::function<void()>&, const std::function<WorkProgress()>&,
                     const std::function<void()>&)>
      RunInstead;
  QString Clipboard;
  std::vector<QString> Kept;  // texts handed over to stay after the end
  bool KeepSucceeds = true;
  bool ClipboardOutOfMemory = false;  // SetClipboardText runs out of memory
  std::vector<QString> Events;  // "busy", "restore", "message", "clipboard"
  int BusyDepth = 0;
  QString ProgramDir = QStringLiteral("/nonexistent/corvane-program");
  QString DocumentsDir = QStringLiteral("/nonexistent/corvane-documents");

  std::optional<ChosenFile> ChooseOpenFile(QWidget*, const QString& initialLocation, const QString& title,
                                           const QStringList& nameFilters) override {
    Dialogs.push_back({initialLocation, title, nameFilters});
    if (Answers.empty()) {
      ADD_FAILURE() << "an unexpected file dialog";
      return std::nullopt;
    }
    const std::optional<QString> answer = Answers.front();
    Answers.pop_front();
    if (!answer) return std::nullopt;
    return ChosenFile{*answer, QFileInfo(*answer).fileName(), FilterAnswer};
  }
  // The answer is the path as the dialog gives it, its suffix added.
  std::optional<SaveChoice> ChooseSaveFile(QWidget*, const QString& initialLocation, const QString& title,
                                           const QStringList& nameFilters, const QStringList& suffixes,
                                           int initialFilter) override {
    SaveDialogs.push_back({initialLocation, title, nameFilters, suffixes, initialFilter});
    if (SaveAnswers.empty()) {
      ADD_FAILURE() << "an unexpected save dialog";
      return std::nullopt;
    }
    const std::optional<SaveChoice> answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
  }
  void ShowMessage(QWidget*, MessageStyle style, const QString& text) override {
    Messages.push_back({style, text, BusyDepth > 0, QString(), QString()});
    Events.push_back(QStringLiteral("message"));
  }
  void ShowMessageWithDetails(QWidget*, MessageStyle style, const QString& text, const QString& details) override {
    Messages.push_back({style, text, BusyDepth > 0, QString(), details});
    Events.push_back(QStringLiteral("message"));
  }
  bool ShowMessageWithAction(QWidget*, MessageStyle style, const QString& text, const QString& details,
                             const QString& action) override {
    Messages.push_back({style, text, BusyDepth > 0, action, details});
    Events.push_back(QStringLiteral("message"));
    return TakeAction;
  }
  bool RunDialog(QDialog& dialog) override {
    DialogsRun.push_back(dialog.objectName());
    Events.push_back(QStringLiteral("dialog"));
    return DialogAnswer ? DialogAnswer(dialog) : true;
  }
  bool OpenWithDesktop(const QString& path) override {
    Opened.push_back(path);
    return DesktopAccepts;
  }
  void SetClipboardText(const QString& text) override {
    // As Qt does when it cannot make its copy of the text.
    if (ClipboardOutOfMemory) throw std::bad_alloc();
    Clipboard = text;
    Events.push_back(QStringLiteral("clipboard"));
  }
  bool KeepClipboard(const QString& text) override {
    Kept.push_back(text);
    return KeepSucceeds;
  }
  void SetBusyCursor() override {
    ++BusyDepth;
    Events.push_back(QStringLiteral("busy"));
  }
  void RestoreCursor() override {
    --BusyDepth;
    Events.push_back(QStringLiteral("restore"));
  }
  // The work runs at once on this thread, so every test sees the whole
  // read; `DuringWork`, when set, runs first, as events that come meanwhile,
  // and `AfterWork` last.
  void RunResponsively(QWidget* owner, const std::function<void()>& work, const std::function<WorkProgress()>& progress,
                       const std::function<void()>& stop) override {
    ++Runs;
    Stop = stop;
    if (RunInstead) {
      RunInstead(owner, work, progress, stop);
      return;
    }
    if (DuringWork) DuringWork(progress);
    work();
    if (AfterWork) AfterWork();
  }
  QString ProgramDirectory() const override { return ProgramDir; }
  QString DocumentsDirectory() const override { return DocumentsDir; }
};

}  // namespace corvane::testing
