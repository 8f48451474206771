// Reading a group definition file into the group table.
#pragma once

#include <string>

#include "core/platform/byte_source.h"
#include "core/store/group_table.h"
#include "core/store/read_result.h"

namespace corvane {

// Reads the group definition file at `path` into `table`, replacing its
// contents. Accepts every file that can be read. A file that cannot be
// opened or read gives Unreadable; running out of memory gives Rejected;
// both leave the table empty and give a message.
[[nodiscard]] ReadResult ReadGroupDefFile(const std::string& path, GroupTable& table);

// The same read from any source of bytes.
[[nodiscard]] ReadResult ReadGroupDefSource(const ByteSource& source, GroupTable& table);

}  // namespace corvane
