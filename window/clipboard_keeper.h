// Keeping the last report pasteable after the program has ended.
//
// On X11 the clipboard's text lives in the program that put it there. When
// a clipboard manager runs, Qt hands the text to it as the program ends.
// Without one the text would go with the program, so a small copy of the
// program, started for this alone and showing nothing, serves the text
// until another program puts something on the clipboard, and then ends.
//
// The text goes over in a file that only the user can read, in the
// session's runtime folder ($XDG_RUNTIME_DIR) or else in a folder of its own
// that only the user can enter. The file begins with a random token that
// the program hands the keeper in its environment; the keeper takes and
// deletes only a file that carries it, so `corvane --keep-clipboard FILE`
// run by hand on any other file refuses and touches nothing. The keeper
// says it owns the clipboard on a pipe the program waits on.
#pragma once

#include <optional>

#include <QString>

namespace corvane {

// The program's internal option that makes it the keeper:
// `corvane --keep-clipboard FILE`. Only the program itself gives it.
inline constexpr char kKeepClipboardOption[] = "--keep-clipboard";

// How long the program waits for the keeper to own the clipboard.
inline constexpr int kKeeperReadyWaitMs = 5000;

// True when the desktop keeps the clipboard's text after its owner ends:
// every system but X11, and X11 with a clipboard manager running.
bool DesktopKeepsClipboard();

// Starts `program` (this program when empty) as the keeper of `text`, with
// its standard streams on the null device and its working folder at the
// root, and waits until it says it owns the clipboard. The keeper's process
// id; nothing when it could not start or did not say so in time, and then
// the file made for it is gone again and a keeper still starting is ended.
std::optional<qint64> StartClipboardKeeper(const QString& text, const QString& program = QString());

// The keeper's work: when `textFile` is a file this program made for it,
// takes its text, deletes it, puts the text on the clipboard, tells the
// program that started it, and serves the text until another program owns
// the clipboard. Any other file is refused and left as it is. Gives the
// program's exit code.
int RunClipboardKeeper(const QString& textFile);

}  // namespace corvane
