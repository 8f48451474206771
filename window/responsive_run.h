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

// Runs `work` on a thread of its own and returns when it has finished,
// rethrowing what it threw. Until then this thread handles only events that
// are not the user's input, so the window repaints but no command starts;
// after kProgressDelay a modal box owned by `owner` (object name
// kProgressBoxName, with no way to close it) shows `progress()`, refreshed
// a few times a second, and holds off the input instead.
void RunResponsively(QWidget* owner, const std::function<void()>& work, const std::function<WorkProgress()>& progress);

}  // namespace corvane
