// The group definition reader on any bytes, from memory: the table's shape,
// and, for a file read as a plain table (the table layout, no notice that
// a mark or a column was read otherwise, no TAB or UTF-16 to convert), each
// zone and membership against a plain reading of the lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/group_reader.h"
#include "core/store/group_table.h"
#include "core/text/line_reader.h"
#include "core/text/split_fields.h"
#include "fuzz_check.h"
#include "store_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::MemoryByteSource source(bytes);
  corvane::GroupTable table;
  table.GroupNames = {"old"};
  corvane::GroupReadOptions options;
  options.Layout = corvane::GroupLayout::Table;
  const corvane::ReadResult outcome = corvane::ReadGroupDefSource(source, table, options);
  corvane::fuzz::CheckGroupTable(table, outcome);
  const bool converted = bytes.find('\t') != std::string_view::npos || bytes.substr(0, 2) == "\xFF\xFE" ||
                         bytes.substr(0, 2) == "\xFE\xFF";
  if (!outcome.Ok() || !outcome.Notices.empty() || converted) return 0;

  // Plainly: zero-length lines skipped, the first other line the header.
  corvane::LineReader reader(source, corvane::DetectTextFormat(source));
  std::vector<std::string> f;
  std::string_view line;
  bool header = false;
  int32_t zone = 0;
  while (reader.Next(line)) {
    if (line.empty()) continue;
    const int32_t n = corvane::SplitFields(line, f);
    if (!header) {
      header = true;
      FUZZ_CHECK(table.GroupCount() == (n > 1 ? n - 1 : 0));
      for (int32_t g = 0; g < table.GroupCount(); ++g) FUZZ_CHECK(table.GroupNames[static_cast<size_t>(g)] == f[static_cast<size_t>(g + 1)]);
      continue;
    }
    FUZZ_CHECK(zone < table.GroupZoneCount());
    FUZZ_CHECK(table.GroupZoneNames[static_cast<size_t>(zone)] == f[0]);
    for (int32_t g = 0; g < table.GroupCount(); ++g) {
      const bool member = g + 1 < n && !f[static_cast<size_t>(g + 1)].empty();
      FUZZ_CHECK(table.Member(g, zone) == member);
    }
    ++zone;
  }
  if (!header) FUZZ_CHECK(table.GroupCount() == 0);
  FUZZ_CHECK(zone == table.GroupZoneCount());
  return 0;
}
