// The readers' way into a UTF-16 or TAB-separated text input: remade once
// in memory (core/text/text_input.h) and read from there.
#pragma once

#include <optional>
#include <string>

#include "core/platform/byte_source.h"
#include "core/store/read_result.h"
#include "core/text/text_input.h"

namespace corvane {

// When `source` needs remaking, what `read` gives for the remade text (or
// Unreadable when the input could not be read); nothing when the input is
// read as it stands.
template <typename Read>
std::optional<ReadResult> ReadRemade(const ByteSource& source, TabInput tabs, Read read) {
  std::string text;
  switch (RemakeText(source, tabs, text)) {
    case TextRemake::None: return std::nullopt;
    case TextRemake::ReadError: return ReadResult{ReadStatus::Unreadable, std::string()};
    case TextRemake::Remade: break;
  }
  const MemoryByteSource remade(text);
  return read(remade);
}

}  // namespace corvane
