// The long-table reader on any bytes, in each layout choice. Compares the
// outcome with the table read once more as plainly as possible (one pass,
// one decoded line at a time, a map from pair to sum): the same zones in
// order of first appearance, the same data sets, every data set the full
// square over the zones, each cell the sum of its lines' values, and the
// read accepted exactly when no line lacks a zone and no value or sum
// leaves the 32-bit range. Notices come only after an accepted read and
// are valid UTF-8; those of the whole file come first: the replaced-bytes
// notice counts no more U+FFFD than the header and the data lines decoded
// whole hold, and names only lines among those that hold one; the
// skipped-line and total-line notices come exactly when such lines are
// there, with their count and first five line numbers. Note lines after
// the data (after the last line with a number in a value cell or a total
// word, within the file's last 16 KiB, at most 20 that hold a cell) are
// skipped lines. The columns are
// those the reader finds in the first lines (a unit of its own). Then the
// same bytes read by several threads in small chunks must give exactly the
// one-thread store, message and notices. Half of the values of the first
// byte (divided by 3) read in the decimals mode (1 … 6 decimals): each cell
// is then the exact sum of its lines' values in millionths, within the size
// of 2^31.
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

#include "core/formats/long_table_columns.h"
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
  corvane::LineTally Skipped;          // lines left out that hold a cell, the first five counted from 1
  corvane::LineTally Totals;           // lines of a total
  int64_t Replaced = 0;                // U+FFFD of the header and the data lines, decoded whole
  std::vector<int64_t> ReplacedLines;  // the lines that hold one
};

// The columns are those the reader finds in the first lines; the lines are
// read here one at a time, by those columns; `decimals` > 0 keeps millionths.
PlainLong ReadLongPlainly(const corvane::ByteSource& source, LongLayout layout, int decimals) {
  PlainLong plain;
  const corvane::TextFormat format = corvane::DetectTextFormat(source);
  const corvane::LongSample sample = corvane::ReadLongSample(source, format, 200);
  corvane::LongColumns columns;
  std::string message;
  if (!corvane::FindLongColumns(sample, layout, corvane::LongColumnChoice(), columns, message)) return plain;
  auto holdsACell = [](const auto& cells) {
    return std::any_of(cells.begin(), cells.end(), [](const auto& c) { return !c.empty(); });
  };
  for (size_t i = 0; i < columns.Top; ++i) {
    if (holdsACell(sample.Lines[i])) plain.Skipped.Note(1, static_cast<int64_t>(i + 1));
  }
  const size_t width = columns.Width;
  const size_t origin = columns.Find(corvane::LongRole::Origin), destination = columns.Find(corvane::LongRole::Destination);
  const size_t key = columns.Find(corvane::LongRole::DataSet);
  const std::vector<size_t> values = columns.All(corvane::LongRole::Value);
  const size_t lead = std::min({origin, destination, key});
  if (key == width) {
    for (const size_t c : values) plain.DataSets.push_back(corvane::ValueColumnName(columns, c));
  }

  // Every line after the header, with its offset and its U+FFFD.
  struct Line {
    int64_t Number;
    uint64_t Offset;
    std::string Text;
    int64_t Replaced;
  };
  std::vector<Line> lines;
  uint64_t dataStart = source.Size();
  {
    corvane::LineReader reader(source, format);
    std::string_view text;
    int64_t number = 0;
    for (uint64_t before = 0; reader.Next(text); before = reader.Replacements()) {
      ++number;
      const auto replaced = static_cast<int64_t>(reader.Replacements() - before);
      if (static_cast<size_t>(number) <= columns.Top) continue;
      if (static_cast<size_t>(number) <= columns.Header + 1) {
        plain.Replaced += replaced;
        if (replaced > 0) plain.ReplacedLines.push_back(number);
        dataStart = reader.Position();
        continue;
      }
      lines.push_back({number, reader.LineOffset(), std::string(text), replaced});
    }
  }
  std::vector<std::string_view> f;
  // The note lines after the data.
  size_t dataEnd = lines.size();
  std::vector<int64_t> footNotes;
  {
    const uint64_t from = source.Size() - std::min<uint64_t>(source.Size() - std::min(dataStart, source.Size()), 16384);
    size_t k = lines.size();
    bool stopped = false;
    std::vector<int64_t> held;
    for (; k > 0 && (lines[k - 1].Offset > from || from == dataStart); --k) {
      const auto count = static_cast<size_t>(corvane::SplitFieldViews(lines[k - 1].Text, f, sample.Separator));
      const std::vector<std::string_view> cells(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(count));
      const bool number = std::any_of(values.begin(), values.end(), [&](size_t c) {
        return c < count && !corvane::TrimSpaces(cells[c]).empty() &&
               corvane::ParseCellNumber(cells[c]).Shape != corvane::CellShape::Text;
      });
      if (number || std::any_of(cells.begin(), cells.end(), [](std::string_view c) { return corvane::IsTotalWord(c); })) {
        stopped = true;
        break;
      }
      if (holdsACell(cells)) held.push_back(lines[k - 1].Number);
    }
    if (stopped && !held.empty() && held.size() <= 20) {
      dataEnd = k;
      footNotes.assign(held.rbegin(), held.rend());
    }
  }
  int64_t lineNumber = 0;
  int64_t lineReplaced = 0;
  auto noteReplaced = [&]() {
    plain.Replaced += lineReplaced;
    if (lineReplaced > 0) plain.ReplacedLines.push_back(lineNumber);
  };
  bool accepted = true;
  Numbering dataSets;
  for (size_t i = 0; i < dataEnd; ++i) {
    const std::string_view line = lines[i].Text;
    lineNumber = lines[i].Number;
    lineReplaced = lines[i].Replaced;
    const auto count = static_cast<size_t>(corvane::SplitFieldViews(line, f, sample.Separator));
    auto field = [&](size_t i) { return i < count ? f[i] : std::string_view(); };
    const std::vector<std::string_view> cells(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(count));
    const bool total = std::any_of(cells.begin(), cells.end(), [](std::string_view c) { return corvane::IsTotalWord(c); });
    if (field(lead).empty() || field(origin).empty() || field(destination).empty()) {
      const auto filled = std::count_if(cells.begin(), cells.end(), [](std::string_view c) { return !c.empty(); });
      if (total) {
        plain.Totals.Note(1, lineNumber);
      } else if (field(lead).empty() ? filled > 0 : filled == 1) {
        plain.Skipped.Note(1, lineNumber);
      } else if (!field(lead).empty()) {
        accepted = false;
      }
      continue;
    }
    if (corvane::IsTotalWord(field(origin)) || corvane::IsTotalWord(field(destination))) {
      plain.Totals.Note(1, lineNumber);
      continue;
    }
    noteReplaced();
    const size_t o = plain.Zones.Id(field(origin));
    const size_t d = plain.Zones.Id(field(destination));
    const size_t k = key != width ? dataSets.Id(field(key)) : 0;
    for (size_t j = 0; j < values.size(); ++j) {
      const corvane::CellNumber number = decimals > 0 ? corvane::ParseCellMicros(field(values[j]))
                                                      : corvane::ParseCellNumber(field(values[j]));
      accepted = accepted && number.InRange;
      plain.Sums[{k * values.size() + j, {o, d}}] += decimals > 0 ? number.Micros : number.Value;
    }
  }
  for (const int64_t note : footNotes) plain.Skipped.Note(1, note);
  if (key != width) {
    for (const std::string& name : dataSets.Names) {
      for (const size_t c : values) {
        plain.DataSets.push_back(values.size() == 1 ? name : name + "・" + corvane::ValueColumnName(columns, c));
      }
    }
  }
  const int64_t lowest = decimals > 0 ? -corvane::kMaxCellMicros : std::numeric_limits<int32_t>::min();
  const int64_t highest = decimals > 0 ? corvane::kMaxCellMicros : std::numeric_limits<int32_t>::max();
  for (const auto& [cell, sum] : plain.Sums) accepted = accepted && sum >= lowest && sum <= highest;
  plain.Accepted = accepted;
  return plain;
}

// The first notice of `kind`, or null.
const corvane::Notice* FileNotice(const corvane::ReadResult& outcome, corvane::NoticeKind kind) {
  for (const corvane::Notice& notice : outcome.Notices) {
    if (notice.Kind == kind) return &notice;
  }
  return nullptr;
}

void CheckLines(const corvane::Notice* notice, const corvane::LineTally& plain) {
  FUZZ_CHECK((notice != nullptr) == (plain.Count > 0));
  if (notice != nullptr) FUZZ_CHECK(notice->Count == plain.Count && notice->Lines == plain.Lines);
}

void CheckAgainstPlain(const corvane::ODStore& store, const corvane::ReadResult& outcome, const PlainLong& plain) {
  FUZZ_CHECK(outcome.Status != corvane::ReadStatus::Unreadable);
  corvane::fuzz::CheckODStore(store, outcome);
  FUZZ_CHECK(outcome.Ok() == plain.Accepted);
  FUZZ_CHECK(outcome.Ok() || outcome.Notices.empty());
  for (const corvane::Notice& notice : outcome.Notices) FUZZ_CHECK(corvane::IsValidUtf8(corvane::NoticeLine(notice)));
  FUZZ_CHECK(corvane::IsValidUtf8(outcome.Message));
  if (!outcome.Ok()) return;

  // The notices of the whole file come first, each kind once.
  using corvane::NoticeKind;
  size_t fileNotices = 0;
  while (fileNotices < outcome.Notices.size()) {
    const NoticeKind kind = outcome.Notices[fileNotices].Kind;
    if (kind != NoticeKind::LongColumns && kind != NoticeKind::ReplacedBytes && kind != NoticeKind::SkippedLine &&
        kind != NoticeKind::TotalLine && kind != NoticeKind::WideLine && kind != NoticeKind::LongDimension) {
      break;
    }
    ++fileNotices;
  }
  for (size_t k = fileNotices; k < outcome.Notices.size(); ++k) {
    const NoticeKind kind = outcome.Notices[k].Kind;
    FUZZ_CHECK(kind != NoticeKind::SkippedLine && kind != NoticeKind::ReplacedBytes && kind != NoticeKind::TotalLine &&
               kind != NoticeKind::WideLine);
  }
  if (const corvane::Notice* replaced = FileNotice(outcome, NoticeKind::ReplacedBytes)) {
    FUZZ_CHECK(replaced->Count > 0 && replaced->Count <= plain.Replaced);
    FUZZ_CHECK(!replaced->Lines.empty() && replaced->Lines.size() <= 5);
    FUZZ_CHECK(std::is_sorted(replaced->Lines.begin(), replaced->Lines.end()));
    for (const int64_t line : replaced->Lines) {
      FUZZ_CHECK(std::binary_search(plain.ReplacedLines.begin(), plain.ReplacedLines.end(), line));
    }
  }
  CheckLines(FileNotice(outcome, NoticeKind::SkippedLine), plain.Skipped);
  CheckLines(FileNotice(outcome, NoticeKind::TotalLine), plain.Totals);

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
        const int64_t got = r == c ? corvane::fuzz::IntraOf(store, info, static_cast<int32_t>(r))
                                   : corvane::fuzz::CellOf(store, info, static_cast<int32_t>(r), static_cast<int32_t>(c));
        FUZZ_CHECK(got == sum);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::MemoryByteSource source(bytes);
  corvane::ReadOptions mode;
  mode.Decimals = size > 0 ? corvane::fuzz::DecimalsOf(static_cast<unsigned char>(data[0] / 3)) : 0;
  for (const LongLayout layout : {LongLayout::Auto, LongLayout::Columns, LongLayout::Stacked}) {
    const PlainLong plain = ReadLongPlainly(source, layout, mode.Decimals);
    // Every data set is a square over all zones: a few thousand lines can
    // ask for gigabytes, which is the reader's memory message, not a fault.
    const size_t n = plain.Zones.Names.size();
    if (n * n * std::max<size_t>(plain.DataSets.size(), 1) > (size_t{1} << 20)) continue;

    corvane::ODStore store;
    store.DataSets.resize(2);  // whatever the store held before is replaced
    store.Flows.assign(5, 1);
    const corvane::ReadResult outcome = corvane::ReadLongTableSource(source, store, layout, mode);
    FUZZ_CHECK(!outcome.Ok() || store.Decimals == mode.Decimals);
    // The plain reading is of UTF-8 or Windows-31J; UTF-16 is read
    // converted and held to the other checks only.
    const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    if (utf16) {
      corvane::fuzz::CheckODStore(store, outcome);
    } else {
      CheckAgainstPlain(store, outcome, plain);
    }

    if (size >= 2 && layout == LongLayout::Auto) {
      corvane::ReadOptions options = mode;
      options.Threads = 2 + data[0] % 3;
      options.ChunkBytes = 1 + data[1] % 64;
      corvane::ODStore split;
      const corvane::ReadResult splitOutcome = corvane::ReadLongTableSource(source, split, layout, options);
      corvane::fuzz::CheckSameStore(split, store);
      FUZZ_CHECK(splitOutcome.Status == outcome.Status && splitOutcome.Message == outcome.Message);
      FUZZ_CHECK(corvane::NoticeLines(splitOutcome.Notices) == corvane::NoticeLines(outcome.Notices));

      // The other form: the same read in every word and value.
      const bool sparse = std::any_of(store.DataSets.begin(), store.DataSets.end(),
                                      [](const corvane::DataSetInfo& d) { return d.Sparse >= 0; });
      options.Form = sparse ? corvane::StoreForm::Dense : corvane::StoreForm::Sparse;
      corvane::ODStore other;
      const corvane::ReadResult otherOutcome = corvane::ReadLongTableSource(source, other, layout, options);
      corvane::fuzz::CheckODStore(other, otherOutcome);
      FUZZ_CHECK(otherOutcome.Status == outcome.Status && otherOutcome.Message == outcome.Message);
      FUZZ_CHECK(corvane::NoticeLines(otherOutcome.Notices) == corvane::NoticeLines(outcome.Notices));
      // (Against the read of the same split: the labels may differ by split.)
      if (outcome.Ok()) corvane::fuzz::CheckSameCells(other, split);
    }
  }
  return 0;
}
