// Reading a store from a file by path: opening, the read error and the
// changed-file check, shared by both readers.
#pragma once

#include <atomic>
#include <string>

#include "core/messages/messages.h"
#include "core/platform/byte_source.h"
#include "core/platform/system_error.h"
#include "core/store/read_result.h"

namespace corvane {

// "ファイルを開けません。", then on the next line the path and the reason
// the system gives for `error`, each line ending in CR LF.
inline std::string CannotOpenMessage(const std::string& path, SystemError error) {
  return messages::CannotOpen(path, SystemErrorText(error));
}

// The same for an errno value.
inline std::string CannotOpenMessage(const std::string& path, int errnoValue) {
  return CannotOpenMessage(path, SystemError::FromErrno(errnoValue));
}

// Opens `path` read-only and gives what `read` makes of its bytes. A file
// that cannot be opened or read gives Unreadable, with a message naming the
// path and the system's reason, and `target` empty (assigned a fresh value).
// A file that changed while it was read is refused the same way, since the
// reader looks at it more than once and the pieces may not fit together.
// When `stop` is given and set (from any thread) before the read ends, the
// reader ends at its next read and the result is Stopped, `target` empty.
template <typename Target, typename Read>
ReadResult ReadFromFile(const std::string& path, Target& target, Read read, const std::atomic<bool>* stop = nullptr) {
  SystemError error;
  auto source = FileByteSource::Open(path, error);
  if (source == nullptr) {
    target = Target();
    return ReadResult{ReadStatus::Unreadable, CannotOpenMessage(path, error)};
  }
  const std::atomic<bool> never{false};
  const StoppableByteSource stoppable(*source, stop != nullptr ? *stop : never);
  ReadResult result = read(stoppable, target);
  if (stoppable.Stopped()) {
    target = Target();
    return ReadResult{ReadStatus::Stopped, std::string()};
  }
  if (result.Status == ReadStatus::Unreadable && source->ReadError()) {
    target = Target();
    result.Message = CannotOpenMessage(path, source->ReadError());
  } else if (result.Status == ReadStatus::Unreadable || source->ChangedSinceOpen()) {
    // Fewer bytes than the size without an error: the file got shorter.
    target = Target();
    result = ReadResult{ReadStatus::Unreadable, messages::CannotOpen(path, messages::kReasonChangedWhileRead)};
  }
  return result;
}

}  // namespace corvane
