// What a file read gives back to the front end, which shows the message.
#pragma once

#include <string>

#include "text_input.h"

namespace corvane {

struct ReadOutcome {
  bool Ok = false;         // the file was read and accepted
  bool Opened = true;      // false when the file could not be opened or read
  std::string Message;     // the text to show in a warning; empty when Ok
};

// The reason the system gives for `error` (an errno value), in Japanese
// for the common cases.
std::string SystemErrorText(int error);

// "ファイルを開けません。", then on the next line the path and the reason
// the system gives for `error` (an errno value), each line ending in CR LF.
std::string CannotOpenMessage(const std::string& path, int error);

// The same message with the reason given as text.
std::string CannotOpenMessage(const std::string& path, const std::string& reason);

// The reason given when a file changed while it was being read.
inline constexpr char kChangedWhileReadReason[] = "読み込み中にファイルが変更されました。もう一度読み込んでください。";

// The message of a read that ran out of memory.
std::string OutOfMemoryMessage();

// Opens `path` read-only and gives what `read` makes of its bytes. When the
// file cannot be opened, `target` is emptied (assigned a fresh value) and
// the message names the path and the system's reason; a read error met on
// the way (the read then gives Opened false) gets the same message. A file
// that changed while it was read is refused the same way, since the reader
// looks at it more than once and the pieces may not fit together.
template <typename Target, typename Read>
ReadOutcome ReadFromFile(const std::string& path, Target& target, Read read) {
  int error = 0;
  auto source = FileByteSource::Open(path, error);
  if (source == nullptr) {
    target = Target();
    ReadOutcome outcome;
    outcome.Opened = false;
    outcome.Message = CannotOpenMessage(path, error);
    return outcome;
  }
  ReadOutcome outcome = read(*source, target);
  if (!outcome.Opened) {
    outcome.Message = CannotOpenMessage(path, source->ReadError());
  } else if (source->ChangedSinceOpen()) {
    target = Target();
    outcome.Ok = false;
    outcome.Opened = false;
    outcome.Message = CannotOpenMessage(path, std::string(kChangedWhileReadReason));
  }
  return outcome;
}

}  // namespace corvane
