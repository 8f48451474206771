// What a file read gives back to the front end, which shows the message.
#pragma once

#include <string>

namespace corvane {

struct ReadOutcome {
  bool Ok = false;         // the file was read and accepted
  bool Opened = true;      // false when the file could not be opened or read
  std::string Message;     // the text to show in a warning; empty when Ok
};

// "ファイルを開けません。", then on the next line the path and the reason
// the system gives for `error` (an errno value), each line ending in CR LF.
std::string CannotOpenMessage(const std::string& path, int error);

// The message of a read that ran out of memory.
std::string OutOfMemoryMessage();

}  // namespace corvane
