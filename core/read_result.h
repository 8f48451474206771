// What a file read gives back to the front end, which shows the message.
#pragma once

#include <string>

namespace corvane {

enum class ReadStatus {
  // The file was read and passed every check; the message is empty.
  Accepted,
  // The file was read but is not accepted, and the message says why. When
  // its numbers or its matrices failed the checks, the store holds the data
  // as read (without the own-zone split); when the file is too large for
  // the store or memory ran out, the store is empty.
  Rejected,
  // The file could not be opened or read, or it changed while it was read;
  // the store is empty and the message names the path and the reason.
  Unreadable,
};

struct ReadResult {
  ReadStatus Status = ReadStatus::Accepted;
  std::string Message;  // the text to show in a warning; empty when accepted

  [[nodiscard]] bool Ok() const { return Status == ReadStatus::Accepted; }
};

}  // namespace corvane
