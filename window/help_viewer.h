// The help document in a read-only viewer of the program's own, for a
// desktop that has no program to open text files with.
#pragma once

#include <QString>

class QWidget;

namespace corvane {

inline constexpr char kHelpViewerName[] = "helpViewer";

// Shows the UTF-8 text file at `path` in a non-modal read-only window owned
// by `owner`, reusing the one already open. False, showing nothing, when
// the file cannot be read.
bool ShowHelpViewer(QWidget* owner, const QString& path);

}  // namespace corvane
