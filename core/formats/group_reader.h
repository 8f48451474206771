// Reading a group definition file into the group table.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/byte_source.h"
#include "core/store/group_table.h"
#include "core/store/read_result.h"

namespace corvane {

// How the lines under the header hold the groups.
enum class GroupLayout {
  // A mapping when the header has one group column whose cells are, on
  // most lines, texts other than membership marks; else a table.
  Auto,
  // A column per group; a non-empty cell makes its zone a member, except a
  // "no" mark (0, ×, FALSE) beside a single "yes" mark (1, ○, TRUE).
  Table,
  // A zone → group mapping: each distinct text of the group column, in
  // order of first appearance, is a group, and the zones of the lines that
  // name it its members; a zone may stand on several lines.
  Mapping,
};

// "auto", "table" and "mapping"; false for anything else.
[[nodiscard]] bool ParseGroupLayout(std::string_view name, GroupLayout& layout);

struct GroupReadOptions {
  GroupLayout Layout = GroupLayout::Auto;
};

// Reads the group definition file at `path` into `table`, replacing its
// contents. Accepts every file that can be read, in UTF-8, Windows-31J or
// UTF-16 with its byte-order mark, comma- or TAB-separated. A label column
// beside the zones (its heading 名称, name, or ending in 名) is no group. A
// file that cannot be opened or read gives Unreadable; running out of
// memory gives Rejected; both leave the table empty and give a message.
[[nodiscard]] ReadResult ReadGroupDefFile(const std::string& path, GroupTable& table,
                                          const GroupReadOptions& options = GroupReadOptions());

// The same read from any source of bytes.
[[nodiscard]] ReadResult ReadGroupDefSource(const ByteSource& source, GroupTable& table,
                                            const GroupReadOptions& options = GroupReadOptions());

}  // namespace corvane
