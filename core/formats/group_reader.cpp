#include "core/formats/group_reader.h"

#include <new>

#include "core/formats/read_file.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/text/line_reader.h"
#include "core/text/split_fields.h"

namespace corvane {
namespace {

void EmptyTable(GroupTable& table) { table = GroupTable(); }

}  // namespace

ReadResult ReadGroupDefSource(const ByteSource& source, GroupTable& table) {
  EmptyTable(table);
  try {
    const TextFormat format = DetectTextFormat(source);
    LineReader reader(source, format);
    std::vector<std::string_view> fields;
    bool headerRead = false;
    std::string_view line;
    ReplacedTally replaced;
    for (int64_t lineNumber = 1; reader.Next(line); ++lineNumber) {
      replaced.Note(static_cast<int64_t>(reader.Replacements()) - replaced.Count, lineNumber);
      // Only a line of zero length is skipped; a line of spaces or commas
      // counts, as header or as a zone with an empty name.
      if (line.empty()) continue;
      const int32_t n = SplitFieldViews(line, fields);
      if (!headerRead) {
        // A header of fewer than two fields names no group.
        const int32_t groupCount = n > 1 ? n - 1 : 0;
        table.GroupNames.reserve(static_cast<size_t>(groupCount));
        for (int32_t g = 0; g < groupCount; ++g) table.GroupNames.emplace_back(fields[static_cast<size_t>(g + 1)]);
        table.MemberFlags.assign(static_cast<size_t>(groupCount), std::vector<bool>());
        headerRead = true;
        continue;
      }
      // Entry 0 exists even when the line gave no field: a zone with an
      // empty name and no memberships.
      table.GroupZoneNames.emplace_back(fields[0]);
      // Only the fields the line has can make it a member. A group's flags
      // grow when it gains a member and are filled up with false at the
      // end, so a long header over short lines costs nothing per group and
      // line.
      const size_t zone = table.GroupZoneNames.size() - 1;
      const int32_t given = n - 1 < table.GroupCount() ? n - 1 : table.GroupCount();
      for (int32_t g = 0; g < given; ++g) {
        if (fields[static_cast<size_t>(g + 1)].empty()) continue;
        std::vector<bool>& flags = table.MemberFlags[static_cast<size_t>(g)];
        flags.resize(zone + 1);
        flags[zone] = true;
      }
    }
    for (std::vector<bool>& flags : table.MemberFlags) flags.resize(table.GroupZoneNames.size());
    if (source.ReadError()) {
      EmptyTable(table);
      return ReadResult{ReadStatus::Unreadable, std::string()};
    }
    ReadResult result{ReadStatus::Accepted, std::string()};
    replaced.AppendNotice(NoticeFile::Groups, result.Notices);
    return result;
  } catch (const std::bad_alloc&) {
    EmptyTable(table);
    return ReadResult{ReadStatus::Rejected, std::string(messages::kReadOutOfMemory)};
  }
}

ReadResult ReadGroupDefFile(const std::string& path, GroupTable& table) {
  return ReadFromFile(path, table, [](const ByteSource& source, GroupTable& target) {
    return ReadGroupDefSource(source, target);
  });
}

}  // namespace corvane
