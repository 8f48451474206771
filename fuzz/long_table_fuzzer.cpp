// The long-table reader on any bytes, in each layout choice. Compares the
// outcome with the table read once more as plainly as possible (one pass,
// one decoded line at a time, a map from pair to sum): the same zones in
// order of first appearance, the same data sets, every data set the full
// square over the zones, each cell the sum of its lines' values, and the
// read accepted exactly when no line lacks a zone and no value or sum
// leaves the 32-bit range. Notices come only after an accepted read and
// are valid UTF-8; the first is the replaced-bytes notice when there is
// one, which counts no more U+FFFD than the header and the data lines
// decoded whole hold, and names only lines among those that hold one; next
// is the skipped-line notice exactly when a line with an empty first cell
// holds another cell, with their count and first five line numbers. Then the same bytes read by several threads in
// small chunks must give exactly the one-thread store, message and notices.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/formats/long_table_reader.h"
#include "core/notices/notices.h"
#include "core/text/cell_number.h"
#include "core/text/line_reader.h"
#include "core/text/split_fields.h"
#include "core/text/text_format.h"
#include "core/text/text_output.h"
#include "core/text/utf8.h"
#include "fuzz_check.h"
#include "store_checks.h"

namespace {

using corvane::LongLayout;

// Texts numbered in the order they first come.
struct Numbering {
  std::vector<std::string> Names;
  std::unordered_map<std::string, size_t> Ids;
  size_t Id(std::string_view name) {
    const auto [at, added] = Ids.emplace(std::string(name), Names.size());
    if (added) Names.emplace_back(name);
    return at->second;
  }
};

struct PlainLong {
  bool Accepted = false;
  Numbering Zones;
  std::vector<std::string> DataSets;
  std::map<std::pair<size_t, std::pair<size_t, size_t>>, int64_t> Sums;  // (data set, (origin, destination))
  int64_t Skipped = 0;                // lines left out that hold a cell
  std::vector<int64_t> SkippedLines;  // the first five, counted from 1
  int64_t Replaced = 0;                // U+FFFD of the header and the data lines, decoded whole
  std::vector<int64_t> ReplacedLines;  // the lines that hold one
};

bool IsStackedHeading(std::string_view cell) {
  return cell == "データセット" || corvane::EqualsIgnoringAsciiCase(cell, "dataset") ||
         corvane::EqualsIgnoringAsciiCase(cell, "data set");
}

PlainLong ReadLongPlainly(const corvane::ByteSource& source, LongLayout layout) {
  PlainLong plain;
  const corvane::TextFormat format = corvane::DetectTextFormat(source);
  corvane::LineReader reader(source, format);
  std::vector<std::string_view> f;
  std::string_view line;
  char separator = ',';
  bool stacked = false;
  size_t values = 0;
  bool header = false;
  int64_t lineNumber = 0;
  auto skip = [&](size_t count) {
    const auto end = f.begin() + static_cast<std::ptrdiff_t>(count);
    if (std::any_of(f.begin(), end, [](std::string_view c) { return !c.empty(); }) && plain.Skipped++ < 5) {
      plain.SkippedLines.push_back(lineNumber);
    }
  };
  uint64_t replacedBefore = 0;
  auto noteReplaced = [&]() {
    const auto replaced = static_cast<int64_t>(reader.Replacements() - replacedBefore);
    plain.Replaced += replaced;
    if (replaced > 0) plain.ReplacedLines.push_back(lineNumber);
  };
  for (; !header && reader.Next(line); replacedBefore = reader.Replacements()) {
    ++lineNumber;
    separator = line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos ? '\t' : ',';
    int32_t n = corvane::SplitFieldViews(line, f, separator);
    if (f[0].empty()) {
      skip(static_cast<size_t>(n));
      continue;
    }
    header = true;
    noteReplaced();
    while (n > 0 && f[static_cast<size_t>(n - 1)].empty()) --n;
    stacked = layout == LongLayout::Stacked || (layout == LongLayout::Auto && IsStackedHeading(f[0]));
    if (n < (stacked ? 4 : 3)) return plain;
    values = stacked ? 1 : static_cast<size_t>(n) - 2;
    if (!stacked) plain.DataSets.assign(f.begin() + 2, f.begin() + n);
  }
  if (!header) return plain;

  bool accepted = true;
  Numbering dataSets;
  const size_t zoneAt = stacked ? 1 : 0;
  for (replacedBefore = reader.Replacements(); reader.Next(line); replacedBefore = reader.Replacements()) {
    ++lineNumber;
    const auto count = static_cast<size_t>(corvane::SplitFieldViews(line, f, separator));
    auto field = [&](size_t i) { return i < count ? f[i] : std::string_view(); };
    if (field(0).empty()) {
      skip(count);
      continue;
    }
    if (field(zoneAt).empty() || field(zoneAt + 1).empty()) {
      accepted = false;
      continue;
    }
    noteReplaced();
    const size_t origin = plain.Zones.Id(field(zoneAt));
    const size_t destination = plain.Zones.Id(field(zoneAt + 1));
    const size_t dataSet = stacked ? dataSets.Id(field(0)) : 0;
    for (size_t j = 0; j < values; ++j) {
      const corvane::CellNumber number = corvane::ParseCellNumber(field(zoneAt + 2 + j));
      accepted = accepted && number.InRange;
      plain.Sums[{stacked ? dataSet : j, {origin, destination}}] += number.Value;
    }
  }
  if (stacked) plain.DataSets = dataSets.Names;
  for (const auto& [cell, sum] : plain.Sums) {
    accepted = accepted && sum >= std::numeric_limits<int32_t>::min() && sum <= std::numeric_limits<int32_t>::max();
  }
  plain.Accepted = accepted;
  return plain;
}

void CheckAgainstPlain(const corvane::ODStore& store, const corvane::ReadResult& outcome, const PlainLong& plain) {
  FUZZ_CHECK(outcome.Status != corvane::ReadStatus::Unreadable);
  corvane::fuzz::CheckODStore(store, outcome);
  FUZZ_CHECK(outcome.Ok() == plain.Accepted);
  FUZZ_CHECK(outcome.Ok() || outcome.Notices.empty());
  for (const corvane::Notice& notice : outcome.Notices) FUZZ_CHECK(corvane::IsValidUtf8(corvane::NoticeLine(notice)));
  FUZZ_CHECK(corvane::IsValidUtf8(outcome.Message));
  if (!outcome.Ok()) return;

  size_t first = 0;  // the first notice after replaced-bytes
  if (!outcome.Notices.empty() && outcome.Notices[0].Kind == corvane::NoticeKind::ReplacedBytes) {
    const corvane::Notice& replaced = outcome.Notices[0];
    FUZZ_CHECK(replaced.Count > 0 && replaced.Count <= plain.Replaced);
    FUZZ_CHECK(!replaced.Lines.empty() && replaced.Lines.size() <= 5);
    FUZZ_CHECK(std::is_sorted(replaced.Lines.begin(), replaced.Lines.end()));
    for (const int64_t line : replaced.Lines) {
      FUZZ_CHECK(std::binary_search(plain.ReplacedLines.begin(), plain.ReplacedLines.end(), line));
    }
    first = 1;
  }
  const bool skipped =
      outcome.Notices.size() > first && outcome.Notices[first].Kind == corvane::NoticeKind::SkippedLine;
  FUZZ_CHECK(skipped == (plain.Skipped > 0));
  if (skipped) {
    FUZZ_CHECK(outcome.Notices[first].Count == plain.Skipped && outcome.Notices[first].Lines == plain.SkippedLines);
  }
  for (size_t k = first + 1; k < outcome.Notices.size(); ++k) {
    FUZZ_CHECK(outcome.Notices[k].Kind != corvane::NoticeKind::SkippedLine &&
               outcome.Notices[k].Kind != corvane::NoticeKind::ReplacedBytes);
  }

  const std::vector<std::string>& zones = plain.Zones.Names;
  const size_t n = zones.size();
  FUZZ_CHECK(store.DataSets.size() == plain.DataSets.size());
  for (size_t d = 0; d < store.DataSets.size(); ++d) {
    const corvane::DataSetInfo& info = store.DataSets[d];
    FUZZ_CHECK(info.Name == plain.DataSets[d]);
    FUZZ_CHECK(!info.HasIntraColumn && static_cast<size_t>(info.RowCount) == n);
    for (size_t r = 0; r < n; ++r) {
      FUZZ_CHECK(store.RowNames[static_cast<size_t>(info.RowNameStart) + r] == zones[r]);
      for (size_t c = 0; c < n; ++c) {
        const auto at = plain.Sums.find({d, {r, c}});
        const int64_t sum = at == plain.Sums.end() ? 0 : at->second;
        const int32_t got = r == c ? store.IntraFlows[static_cast<size_t>(info.RowNameStart) + r]
                                   : store.Cell(info, static_cast<int32_t>(r), static_cast<int32_t>(c));
        FUZZ_CHECK(got == sum);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::MemoryByteSource source(bytes);
  for (const LongLayout layout : {LongLayout::Auto, LongLayout::Columns, LongLayout::Stacked}) {
    const PlainLong plain = ReadLongPlainly(source, layout);
    // Every data set is a square over all zones: a few thousand lines can
    // ask for gigabytes, which is the reader's memory message, not a fault.
    const size_t n = plain.Zones.Names.size();
    if (n * n * std::max<size_t>(plain.DataSets.size(), 1) > (size_t{1} << 20)) continue;

    corvane::ODStore store;
    store.DataSets.resize(2);  // whatever the store held before is replaced
    store.Flows.assign(5, 1);
    const corvane::ReadResult outcome = corvane::ReadLongTableSource(source, store, layout);
    CheckAgainstPlain(store, outcome, plain);

    if (size >= 2 && layout == LongLayout::Auto) {
      corvane::ReadOptions options;
      options.Threads = 2 + data[0] % 3;
      options.ChunkBytes = 1 + data[1] % 64;
      corvane::ODStore split;
      const corvane::ReadResult splitOutcome = corvane::ReadLongTableSource(source, split, layout, options);
      corvane::fuzz::CheckSameStore(split, store);
      FUZZ_CHECK(splitOutcome.Status == outcome.Status && splitOutcome.Message == outcome.Message);
      FUZZ_CHECK(corvane::NoticeLines(splitOutcome.Notices) == corvane::NoticeLines(outcome.Notices));
    }
  }
  return 0;
}
