// Handing a file to the desktop's opener in a way that hears of failure.
#pragma once

#include <optional>

#include <QString>

namespace corvane {

// On a desktop with xdg-open: runs it on `path` and waits up to
// kOpenerWaitMs for its verdict. True when it succeeded or is still busy
// starting a program (which it does in the foreground for some desktops);
// false when it failed, as it does when no program is associated or the
// associated one cannot run. Nothing when there is no xdg-open to ask or it
// cannot be started.
std::optional<bool> OpenWithXdgOpen(const QString& path);

inline constexpr int kOpenerWaitMs = 2000;

}  // namespace corvane
