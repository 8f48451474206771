// What a file read gives back to the front end, which shows the message.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/store/notice.h"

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
  // The read was stopped on request before it ended; the store is empty
  // and there is no message.
  Stopped,
};

struct ReadResult {
  ReadResult() = default;
  ReadResult(ReadStatus status, std::string message) : Status(status), Message(std::move(message)) {}

  ReadStatus Status = ReadStatus::Accepted;
  std::string Message;  // the text to show in a warning; empty when accepted
  // Accepted: what looks wrong all the same, in file order; it changed
  // nothing in the store.
  std::vector<Notice> Notices;
  // Rejected by the checks: lines that say what to fix, each ending in
  // CR LF, shown after the message and an empty line.
  std::string Details;
  // Rejected, and the file looks like a long table (origin, destination,
  // value on each line) rather than a matrix.
  bool LooksLikeLongTable = false;
  // Rejected unread: chosen as a long table, the file looks like an OD
  // matrix file, for a front end that asks first.
  bool LooksLikeMatrixFile = false;
  // Rejected before the store was made, because it would take more memory
  // than the read's budget allows; a front end that can raise the budget
  // says how.
  bool OverMemoryBudget = false;

  [[nodiscard]] bool Ok() const { return Status == ReadStatus::Accepted; }

  // The message, then an empty line and the details when there are any.
  std::string MessageWithDetails() const { return Details.empty() ? Message : Message + "\r\n" + Details; }
};

}  // namespace corvane
