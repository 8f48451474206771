// Running a long piece of work on another thread while the user-interface
// thread keeps the window painted, with a progress box after half a second.
#pragma once

#include <chrono>
#include <functional>

#include <QString>

#include "platform.h"

class QWidget;

namespace corvane {

inline constexpr std::chrono::milliseconds kProgressDelay{500};
inline constexpr char kProgressBoxName[] = "progressBox";
inline constexpr char kStopButtonName[] = "cmdStopRead";

// Runs `work` on a thread of its own and returns when it has finished,
// rethrowing what it threw. Until then this thread handles only events that
// are not the user's input, so the window repaints but no command starts;
// after kProgressDelay a modal box owned by `owner` (object name
// kProgressBoxName, with no way to close it) shows `progress()`, refreshed
// a few times a second, and holds off the input instead. When `stop` is
// given, the box has 「中止」 (kStopButtonName; Esc does the same), which
// calls it once on this thread: the work is to end early, and this still
// returns only when it has.
void RunResponsively(QWidget* owner, const std::function<void()>& work, const std::function<WorkProgress()>& progress,
                     const std::function<void()>& stop = {});

}  // namespace corvane
