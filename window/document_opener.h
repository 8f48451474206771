// Opening a document with the application the desktop associates with it,
// and telling the user in the program's words when that fails.
#pragma once

#include <QString>

class QWidget;

namespace corvane {

class Platform;

// Result codes of a document launch: above kLaunchFailureLimit is success;
// the others pick the message.
inline constexpr int kLaunchFailureLimit = 32;
inline constexpr int kLaunchAccepted = 42;
inline constexpr int kLaunchFileNotFound = 2;
inline constexpr int kLaunchPathNotFound = 3;
inline constexpr int kLaunchAccessDenied = 5;
inline constexpr int kLaunchNoAssociation = 31;

// The message of a failure code (at most kLaunchFailureLimit).
QString LaunchFailureMessage(int code);

// Checks that `path` can be handed to the desktop (its folder exists, it
// exists, it can be read), then hands it over. The desktop tells nothing
// beyond yes or no, so the checks come first to name the problem; a refusal
// counts as "no application associated".
[[nodiscard]] int LaunchDocument(Platform& platform, const QString& path);

// True when the desktop accepted `path`; otherwise the message of the
// failure has been shown with the error icon.
bool OpenDocument(Platform& platform, QWidget* owner, const QString& path);

}  // namespace corvane
