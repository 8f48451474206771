// Keeping the last report pasteable after the program has ended.
//
// On X11 the clipboard's text lives in the program that put it there. When
// a clipboard manager runs, Qt hands the text to it as the program ends.
// Without one the text would go with the program, so a small copy of the
// program, started for this alone and showing nothing, serves the text
// until another program puts something on the clipboard, and then ends.
#pragma once

#include <QString>

namespace corvane {

// The program's option that makes it the keeper: `corvane --keep-clipboard FILE`.
inline constexpr char kKeepClipboardOption[] = "--keep-clipboard";

// True when the desktop keeps the clipboard's text after its owner ends:
// every system but X11, and X11 with a clipboard manager running.
bool DesktopKeepsClipboard();

// Starts the keeper with `text` and waits, briefly, until it has taken the
// clipboard over. False when it could not be started.
bool StartClipboardKeeper(const QString& text);

// The keeper's work: puts the text of `textFile` (UTF-8) on the clipboard,
// deletes the file, and serves the text until another program owns the
// clipboard. Gives the program's exit code.
int RunClipboardKeeper(const QString& textFile);

}  // namespace corvane
