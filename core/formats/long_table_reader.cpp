#include "core/formats/long_table_reader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <new>

#include "core/formats/read_file.h"
#include "core/formats/remade_input.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/platform/parallel.h"
#include "core/text/cell_number.h"
#include "core/text/line_reader.h"
#include "core/text/name_index.h"
#include "core/text/split_fields.h"
#include "core/text/text_output.h"
#include "core/text/named_value.h"

namespace corvane {
namespace {

// The read makes two passes over the lines, each split across threads by
// byte ranges of whole lines (chunks):
//   1. each chunk numbers the zone (and data-set) names of its lines in its
//      own order of first appearance;
//   2. the chunks' names, taken in file order, number the zones of the whole
//      file, which is their order of first appearance, and the store is laid
//      out; then each chunk reads its lines again and writes their values
//      straight into the store. The first line of a cell claims it in a
//      bitmap, so no two threads write one cell; a line whose cell is
//      claimed already (a repeated pair) is kept aside;
//   3. the repeated pairs are added up on one thread.
// Which line of a pair claims its cell depends on the threads, but the sum
// does not (it is taken whole in 64 bits before its range check), so the
// store and the messages are those of the one-thread read. Nothing is kept
// per line between the passes: the names are looked up again instead, which
// costs less than the memory for 9 million records.

constexpr size_t kMaxListedProblems = 20;

bool IsStackedHeading(std::string_view cell) {
  return cell == "データセット" || EqualsIgnoringAsciiCase(cell, "dataset") || EqualsIgnoringAsciiCase(cell, "data set");
}

struct Shape {
  bool Stacked = false;
  char Separator = ',';
  size_t ValueColumns = 1;            // values per line
  size_t Fields = 0;                  // fields a line is read for
  std::vector<std::string> Headings;  // the data sets of the columns layout
  size_t ZoneAt() const { return Stacked ? 1 : 0; }
  size_t ValueAt() const { return Stacked ? 3 : 2; }
};

enum class ProblemKind { MissingZone, OutOfRange };

struct Problem {
  uint64_t Line = 0;  // within its chunk until the chunks are joined, then in the file (from 1)
  ProblemKind Kind = ProblemKind::MissingZone;
  uint64_t Cell = 0;    // OutOfRange: the cell of the first data set of the line
  uint32_t Column = 0;  // OutOfRange: the value column
};

// A line whose cell an earlier line claimed.
struct Repeat {
  uint64_t Cell = 0;  // in the first data set of the line (columns) or in its own (stacked)
  std::vector<int32_t> Values;
};

// One chunk's names, the numbers they get in the file, and what its lines
// gave that the store cannot hold.
struct Chunk {
  NameIndex Zones;
  std::vector<std::string> RawZones;  // per zone: its bytes in the file when read from a plain line, else empty
  NameIndex DataSets;                 // stacked layout only
  std::vector<uint32_t> ZoneIds, DataSetIds;  // chunk's number to the file's
  std::vector<Problem> Problems;
  std::vector<Repeat> Repeats;
  std::vector<CellTally> Tallies;  // pass 2: per data set
  LineTally Skipped;               // pass 2: skipped lines that hold a cell, numbered within the chunk from 0
  bool Replacing = false;          // pass 1 decoded a byte of the chunk to U+FFFD
  ReplacedTally Replaced;          // pass 2: U+FFFD per line, numbered within the chunk from 0
  uint64_t LineCount = 0;  // every line of the chunk, separators too
};

// What one thread keeps between lines of a chunk.
struct Scratch {
  explicit Scratch(TextEncoding encoding) : Decoder(encoding) {}
  TextDecoder Decoder;
  std::vector<std::string_view> Fields;  // shape.Fields entries
  std::vector<std::string_view> Split;   // a line with quotes, split whole
  std::string Origin, DataSet;  // the last of each, in the file's bytes, and its number
  uint32_t OriginId = 0, DataSetId = 0, DestinationId = 0;
  bool HasOrigin = false, HasDataSet = false, HasDestination = false;
  void StartChunk() { HasOrigin = HasDataSet = HasDestination = false; }
};

// The first byte in [p, end) that is `separator` or a double quote, else
// `end`; eight bytes at a time, since a field is mostly a few bytes long and
// a call into memchr per field costs more than the search. The lowest byte
// of a loaded word is the first in memory on a little-endian system.
static_assert(std::endian::native == std::endian::little);
const char* FindSeparatorOrQuote(const char* p, const char* end, char separator) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t separators = kOnes * static_cast<unsigned char>(separator), quotes = kOnes * '"';
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    const uint64_t a = word ^ separators, b = word ^ quotes;
    // A byte of `a` or `b` is 0 where it matches; the lowest flagged byte
    // is exact (a borrow can only flag bytes above a true match).
    const uint64_t hits = ((a - kOnes) & ~a & kHighs) | ((b - kOnes) & ~b & kHighs);
    if (hits != 0) return p + (std::countr_zero(hits) >> 3);
  }
  while (p != end && *p != separator && *p != '"') ++p;
  return p;
}

// Cuts the first `count` (at most shape.Fields) fields of a line into
// scratch.Fields (sized by ReadChunk) as the splitter gives them; missing
// fields are empty.
// Gives true when the fields are the line's own bytes (no quote among
// them): separators, spaces and the characters of numbers are bytes below
// 0x40, which no Windows-31J character contains, so the cut is that of the
// decoded text. With a quote the decoded line goes through the splitter.
bool CutFields(std::string_view line, const Shape& shape, size_t count, Scratch& scratch) {
  std::string_view* const fields = scratch.Fields.data();
  const char separator = shape.Separator;
  const char* start = line.data();
  const char* const end = start + line.size();
  size_t k = 0;
  for (;;) {
    const char* q = FindSeparatorOrQuote(start, end, separator);
    if (q != end && *q == '"') {
      std::vector<std::string_view>& split = scratch.Split;
      SplitFieldViews(scratch.Decoder.Text(line), split, shape.Separator);
      for (k = 0; k < count; ++k) fields[k] = k < split.size() ? split[k] : std::string_view();
      return false;
    }
    // The field without the spaces at its ends, as TrimSpaces gives it.
    const char* first = start;
    const char* last = q;
    while (first != last && *first == ' ') ++first;
    while (last != first && last[-1] == ' ') --last;
    fields[k++] = std::string_view(first, static_cast<size_t>(last - first));
    if (k == count) return true;
    if (q == end) break;
    start = q + 1;
  }
  for (; k < count; ++k) fields[k] = std::string_view();
  return true;
}

// Equality of two short texts without a call into the C library, which
// costs more than the comparison itself for zone codes of a few bytes.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The chunk's number of a zone name. Long tables are mostly sorted by
// origin and then by destination, so the origin is most often the one
// before and the destination the one after the one before (or the first);
// those are compared as bytes before the name is looked up.
// The lookup itself, when the guesses missed.
[[gnu::noinline]] uint32_t LookUpZone(std::string_view name, bool plain, bool origin, Chunk& chunk, Scratch& scratch) {
  const size_t before = chunk.Zones.Names().size();
  const uint32_t id = chunk.Zones.Intern(plain ? scratch.Decoder.Text(name) : name);
  if (chunk.Zones.Names().size() > before) chunk.RawZones.emplace_back(plain ? name : std::string_view());
  if (plain && origin) {
    scratch.Origin.assign(name);
    scratch.OriginId = id;
    scratch.HasOrigin = true;
  }
  if (!origin) {
    scratch.DestinationId = id;
    scratch.HasDestination = true;
  }
  return id;
}

inline uint32_t ZoneId(std::string_view name, bool plain, bool origin, Chunk& chunk, Scratch& scratch) {
  if (plain) {
    if (origin) {
      if (scratch.HasOrigin && SameText(name, scratch.Origin)) return scratch.OriginId;
    } else {
      const uint32_t guesses[2] = {scratch.HasDestination ? scratch.DestinationId + 1 : 0, 0};
      for (const uint32_t guess : guesses) {
        if (guess < chunk.RawZones.size() && SameText(chunk.RawZones[guess], name)) {
          scratch.DestinationId = guess;
          scratch.HasDestination = true;
          return guess;
        }
      }
    }
  }
  return LookUpZone(name, plain, origin, chunk, scratch);
}

uint32_t DataSetId(std::string_view name, bool plain, Chunk& chunk, Scratch& scratch) {
  if (plain && scratch.HasDataSet && SameText(name, scratch.DataSet)) return scratch.DataSetId;
  const uint32_t id = chunk.DataSets.Intern(plain ? scratch.Decoder.Text(name) : name);
  if (plain) {
    scratch.DataSet.assign(name);
    scratch.DataSetId = id;
    scratch.HasDataSet = true;
  }
  return id;
}

// Where pass 2 writes: the store, its size and the claims on its cells.
struct Target {
  ODStore& Store;
  size_t ZoneCount = 0;
  size_t Cells = 0;  // per data set
  std::vector<std::atomic<uint64_t>>& Claimed;
  bool Shared = false;  // several threads claim at once
};

// Claims `cell`; false when an earlier line has claimed it.
bool Claim(Target& target, uint64_t cell) {
  const uint64_t bit = uint64_t{1} << (cell & 63);
  std::atomic<uint64_t>& word = target.Claimed[cell >> 6];
  uint64_t before;
  if (target.Shared) {
    before = word.fetch_or(bit, std::memory_order_relaxed);
  } else {
    before = word.load(std::memory_order_relaxed);
    word.store(before | bit, std::memory_order_relaxed);
  }
  return (before & bit) == 0;
}

// Whether a line holds any non-empty cell, as the splitter cuts it. Only
// the lines left out for their empty first cell ask, so it stays off the
// path of the data lines.
[[gnu::noinline]] bool HoldsACell(std::string_view line, const Shape& shape, Scratch& scratch) {
  std::vector<std::string_view>& split = scratch.Split;
  SplitFieldViews(scratch.Decoder.Text(line), split, shape.Separator);
  return std::any_of(split.begin(), split.end(), [](std::string_view cell) { return !cell.empty(); });
}

// The U+FFFD that the names of a plain line decode to. Every line counts,
// whether its names were decoded or found again by their bytes, so the
// count and the lines do not depend on where the chunks start. Asked only
// in a chunk where pass 1 replaced a byte (pass 1 decodes the bytes of
// every name of the chunk at least once), so it stays off the path of the
// data lines.
[[gnu::noinline]] int64_t NameReplacements(const Shape& shape, Scratch& scratch) {
  const uint64_t before = scratch.Decoder.Replacements();
  scratch.Decoder.Text(scratch.Fields[shape.ZoneAt()]);
  scratch.Decoder.Text(scratch.Fields[shape.ZoneAt() + 1]);
  if (shape.Stacked) scratch.Decoder.Text(scratch.Fields[0]);
  return static_cast<int64_t>(scratch.Decoder.Replacements() - before);
}

// Pass 1 (`target` null) or pass 2 on one line.
void ReadLine(std::string_view line, const Shape& shape, Chunk& chunk, Scratch& scratch, Target* target) {
  const uint64_t lineIndex = chunk.LineCount++;
  const uint64_t replacedBefore = scratch.Decoder.Replacements();
  // Pass 1 needs the names alone.
  const bool plain = CutFields(line, shape, target != nullptr ? shape.Fields : shape.ZoneAt() + 2, scratch);
  const std::vector<std::string_view>& fields = scratch.Fields;
  // A line whose first cell is empty is left out: a separator line, a
  // line of empty cells, a spreadsheet's total line (,total,99), but also
  // a line that lacks its origin (,b,7), which is why one that holds a
  // cell is counted for a notice.
  if (fields[0].empty()) {
    if (target != nullptr && HoldsACell(line, shape, scratch)) chunk.Skipped.Note(1, static_cast<int64_t>(lineIndex));
    return;
  }
  const std::string_view origin = fields[shape.ZoneAt()], destination = fields[shape.ZoneAt() + 1];
  if (origin.empty() || destination.empty()) {
    if (target != nullptr) chunk.Problems.push_back({lineIndex, ProblemKind::MissingZone, 0, 0});
    return;
  }
  const uint32_t originId = ZoneId(origin, plain, true, chunk, scratch);
  const uint32_t destinationId = ZoneId(destination, plain, false, chunk, scratch);
  const uint32_t dataSetId = shape.Stacked ? DataSetId(fields[0], plain, chunk, scratch) : 0;
  if (target == nullptr) return;

  const size_t n = target->ZoneCount;
  uint64_t cell = static_cast<uint64_t>(chunk.ZoneIds[originId]) * n + chunk.ZoneIds[destinationId];
  if (shape.Stacked) cell += static_cast<uint64_t>(chunk.DataSetIds[dataSetId]) * target->Cells;
  int32_t* const flows = target->Store.Flows.data();
  const bool first = Claim(*target, cell);
  Repeat* repeat = nullptr;
  if (!first) {
    repeat = &chunk.Repeats.emplace_back();
    repeat->Cell = cell;
  }
  for (size_t j = 0; j < shape.ValueColumns; ++j) {
    const std::string_view text = fields[shape.ValueAt() + j];
    // Most cells are a few digits, which need none of the general reading.
    CellNumber number;
    if (!ParsePlainDigits(text, number.Value)) number = ParseCellNumber(text);
    if (!number.InRange) chunk.Problems.push_back({lineIndex, ProblemKind::OutOfRange, cell, static_cast<uint32_t>(j)});
    const size_t dataSet = shape.Stacked ? chunk.DataSetIds[dataSetId] : j;
    chunk.Tallies[dataSet].Note(number, static_cast<int32_t>(chunk.ZoneIds[originId]),
                                static_cast<int32_t>(chunk.ZoneIds[destinationId]), text, !plain);
    if (first) {
      flows[j * target->Cells + cell] = number.Value;
    } else {
      repeat->Values.push_back(number.Value);
    }
  }
  // A line that went through the splitter was decoded whole, and counts
  // whole as such a line of a matrix does; one cut as bytes counts its names.
  if (!plain) {
    chunk.Replaced.Note(static_cast<int64_t>(scratch.Decoder.Replacements() - replacedBefore),
                        static_cast<int64_t>(lineIndex));
  } else if (chunk.Replacing) {
    chunk.Replaced.Note(NameReplacements(shape, scratch), static_cast<int64_t>(lineIndex));
  }
}

// Reads the lines that start in [begin, limit): pass 1, or pass 2 with a target.
void ReadChunk(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t limit, const Shape& shape,
               Chunk& chunk, Scratch& scratch, Target* target) {
  const uint64_t start = LineStartAtOrAfter(source, format, begin);
  if (start >= limit) return;
  const size_t blockSize = static_cast<size_t>(std::min<uint64_t>(LineReader::kDefaultBlockSize, limit - start + 4096));
  LineReader reader(source, format, start, source.Size(), blockSize);
  scratch.StartChunk();
  scratch.Fields.assign(shape.Fields, std::string_view());
  chunk.LineCount = 0;
  const uint64_t replacedBefore = scratch.Decoder.Replacements();
  std::string_view line;
  while (reader.Position() < limit && reader.NextRaw(line)) ReadLine(line, shape, chunk, scratch, target);
  if (target == nullptr) chunk.Replacing = scratch.Decoder.Replacements() != replacedBefore;
}

// Finds the header: the first line whose first field is not empty. Gives
// false when there is none; `textStart` is set to the offset after it and
// `headerLine` to its line number. The lines before it that hold a cell
// are counted in `skipped`, the U+FFFD of the header line in `replaced`.
bool ReadHeader(const ByteSource& source, const TextFormat& format, LongLayout layout, Shape& shape, uint64_t& textStart,
                uint64_t& headerLine, LineTally& skipped, ReplacedTally& replaced, std::string_view& message) {
  LineReader reader(source, format);
  std::string_view line;
  std::vector<std::string_view> fields;
  for (uint64_t replacedBefore = 0; reader.Next(line); replacedBefore = reader.Replacements()) {
    ++headerLine;
    shape.Separator = line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos ? '\t' : ',';
    int32_t n = SplitFieldViews(line, fields, shape.Separator);
    if (fields[0].empty()) {
      if (std::any_of(fields.begin(), fields.begin() + n, [](std::string_view cell) { return !cell.empty(); })) {
        skipped.Note(1, static_cast<int64_t>(headerLine));
      }
      continue;
    }
    textStart = reader.Position();
    replaced.Note(static_cast<int64_t>(reader.Replacements() - replacedBefore), static_cast<int64_t>(headerLine));
    while (n > 0 && fields[static_cast<size_t>(n - 1)].empty()) --n;
    shape.Stacked = layout == LongLayout::Stacked || (layout == LongLayout::Auto && IsStackedHeading(fields[0]));
    const int32_t needed = shape.Stacked ? 4 : 3;
    if (n < needed) {
      message = shape.Stacked ? messages::kLongStackedHeaderShort : messages::kLongColumnsHeaderShort;
      return false;
    }
    if (shape.Stacked) {
      shape.ValueColumns = 1;
    } else {
      shape.ValueColumns = static_cast<size_t>(n - 2);
      for (int32_t i = 2; i < n; ++i) shape.Headings.emplace_back(fields[static_cast<size_t>(i)]);
    }
    shape.Fields = (shape.Stacked ? 3 : 2) + shape.ValueColumns;
    return true;
  }
  message = messages::kLongNoHeader;
  return false;
}

}  // namespace

bool ParseLongLayout(std::string_view name, LongLayout& layout) {
  static constexpr NamedValue<LongLayout> kNames[] = {
      {"auto", LongLayout::Auto},
      {"columns", LongLayout::Columns},
      {"stacked", LongLayout::Stacked},
  };
  return ParseNamedValue(name, kNames, layout);
}

ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout, const ReadOptions& options) {
  store = ODStore();
  try {
    // UTF-16 is decoded first; TABs the reader tells from commas itself.
    if (std::optional<ReadResult> remade = ReadRemade(source, TabInput::Keep, [&](const ByteSource& text) {
          return ReadLongTableSource(text, store, layout, options);
        })) {
      return *remade;
    }
    const int threads = ReadThreadCount(options);
    constexpr int kPasses = 3;
    source.BeginPass(0, kPasses);
    const TextFormat format = DetectTextFormat(source, threads);
    Shape shape;
    uint64_t textStart = 0, headerLine = 0;
    std::string_view headerProblem;
    LineTally skipped;      // lines in the file, counted from 1
    ReplacedTally replaced;  // likewise
    if (!ReadHeader(source, format, layout, shape, textStart, headerLine, skipped, replaced, headerProblem)) {
      if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};
      return ReadResult{ReadStatus::Rejected, std::string(headerProblem)};
    }

    // Pass 1.
    source.BeginPass(1, kPasses);
    const ChunkSplit split = SplitIntoChunks(options, threads, textStart, source.Size());
    std::vector<Chunk> chunks(split.Count);
    std::vector<Scratch> scratch;
    scratch.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) scratch.emplace_back(format.Encoding);
    auto eachChunk = [&](Target* target) {
      RunTasks(threads, split.Count, [&](size_t worker, size_t i) {
        if (split.Begin(i) < split.End) {
          ReadChunk(source, format, split.Begin(i), split.Limit(i), shape, chunks[i], scratch[worker], target);
        }
      });
    };
    eachChunk(nullptr);
    if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};

    // The file's zones and data sets, in order of first appearance.
    NameIndex zones, dataSets;
    for (Chunk& chunk : chunks) {
      for (const std::string& name : chunk.Zones.Names()) chunk.ZoneIds.push_back(zones.Intern(name));
      for (const std::string& name : chunk.DataSets.Names()) chunk.DataSetIds.push_back(dataSets.Intern(name));
    }
    const size_t zoneCount = zones.Names().size();
    const size_t dataSetCount = shape.Stacked ? dataSets.Names().size() : shape.Headings.size();
    const size_t cells = zoneCount * zoneCount;
    if (!FitsSquareStore(zoneCount, dataSetCount)) return ReadResult{ReadStatus::Rejected, std::string(messages::kTooLarge)};

    // The store's blocks: every data set the same square over all zones.
    const auto n = static_cast<int32_t>(zoneCount);
    for (size_t d = 0; d < dataSetCount; ++d) {
      DataSetInfo info;
      info.Name = shape.Stacked ? dataSets.Names()[d] : shape.Headings[d];
      info.RowCount = info.ColCount = n;
      info.CellCount = n * n;
      info.FlowStart = static_cast<int32_t>(d * cells);
      info.RowNameStart = info.ColNameStart = static_cast<int32_t>(d * zoneCount);
      store.DataSets.push_back(std::move(info));
      store.RowNames.insert(store.RowNames.end(), zones.Names().begin(), zones.Names().end());
    }
    store.ColNames = store.RowNames;
    AssignZeros(store.Flows, cells * dataSetCount, threads);
    store.IntraFlows.assign(zoneCount * dataSetCount, 0);

    // Pass 2.
    source.BeginPass(2, kPasses);
    std::vector<std::atomic<uint64_t>> claimed(((shape.Stacked ? cells * dataSetCount : cells) + 63) / 64);
    Target target{store, zoneCount, cells, claimed, threads > 1 && split.Count > 1};
    for (Chunk& chunk : chunks) chunk.Tallies.resize(dataSetCount);
    eachChunk(&target);
    if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};

    // Repeated pairs: each sum taken whole, then checked.
    std::map<uint64_t, std::vector<int64_t>> sums;  // by cell, in store order
    for (const Chunk& chunk : chunks) {
      for (const Repeat& repeat : chunk.Repeats) {
        std::vector<int64_t>& sum = sums[repeat.Cell];
        sum.resize(repeat.Values.size(), 0);
        for (size_t j = 0; j < repeat.Values.size(); ++j) sum[j] += repeat.Values[j];
      }
    }
    std::string text, sumText;
    auto pairText = [&](size_t dataSet, uint64_t cell) {
      const uint64_t pair = cell % cells;
      return messages::PairText(store.DataSets[dataSet].Name, zones.Names()[pair / zoneCount], zones.Names()[pair % zoneCount]);
    };
    for (const auto& [cell, sum] : sums) {
      for (size_t j = 0; j < sum.size(); ++j) {
        int32_t& flow = store.Flows[j * cells + cell];
        const int64_t total = flow + sum[j];
        if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max()) {
          flow = 0;
          messages::AppendPairSumOutOfRange(sumText, pairText(shape.Stacked ? cell / cells : j, cell));
        } else {
          flow = static_cast<int32_t>(total);
        }
      }
    }

    // The lines' problems in file order; a long list is cut short.
    std::vector<Problem> problems;
    uint64_t lineBase = headerLine;
    // A chunk's lines, numbered within it from 0, as lines of the file.
    auto addLines = [&](LineTally& file, const LineTally& chunk) {
      file.Count += chunk.Count;
      for (const int64_t line : chunk.Lines) file.Lines.push_back(line + static_cast<int64_t>(lineBase) + 1);
    };
    for (const Chunk& chunk : chunks) {
      for (Problem problem : chunk.Problems) {
        problem.Line += lineBase + 1;
        problems.push_back(problem);
      }
      addLines(skipped, chunk.Skipped);
      addLines(replaced, chunk.Replaced);
      lineBase += chunk.LineCount;
    }
    for (size_t k = 0; k < problems.size() && k < kMaxListedProblems; ++k) {
      const Problem& problem = problems[k];
      if (problem.Kind == ProblemKind::MissingZone) {
        messages::AppendLineWithoutZone(text, problem.Line);
      } else {
        const size_t dataSet = shape.Stacked ? problem.Cell / cells : problem.Column;
        messages::AppendPairOutOfRange(text, pairText(dataSet, problem.Cell), problem.Line);
      }
    }
    if (problems.size() > kMaxListedProblems) messages::AppendMoreProblems(text, problems.size() - kMaxListedProblems);
    text += sumText;
    if (!text.empty()) return ReadResult{ReadStatus::Rejected, text};
    SplitIntraFlows(store);

    // Notices: the bytes that did not decode and the skipped lines, which
    // belong to no data set (a line of the columns layout holds every data
    // set's value, and one of the stacked layout lacks the name of its
    // own); then data set by data set: its cells, its repeated pairs, its
    // names.
    ReadResult result{ReadStatus::Accepted, std::string()};
    replaced.AppendNotice(NoticeFile::OD, result.Notices);
    skipped.AppendNotice(NoticeKind::SkippedLine, NoticeFile::OD, result.Notices);
    TextDecoder decoder(format.Encoding);
    for (size_t d = 0; d < dataSetCount; ++d) {
      CellTally tally;
      for (Chunk& chunk : chunks) tally.Append(std::move(chunk.Tallies[d]));
      const std::string& name = store.DataSets[d].Name;
      AppendTallyNotices(tally, name, [&](const CellTally::Place& place) {
        NoticePlace p;
        p.Row = zones.Names()[static_cast<size_t>(place.Row)];
        p.Column = zones.Names()[static_cast<size_t>(place.Column)];
        p.Text = place.Decoded ? place.Text : std::string(decoder.Text(place.Text));
        return p;
      }, result.Notices);
      // The repeated pairs of this data set, in store order.
      int64_t repeated = 0;
      uint64_t firstPair = 0;
      for (const auto& entry : sums) {
        if (shape.Stacked && entry.first / cells != d) continue;
        if (repeated++ == 0) firstPair = entry.first % cells;
      }
      if (repeated > 0) {
        Notice& notice = result.Notices.emplace_back();
        notice.Kind = NoticeKind::DuplicatePair;
        notice.DataSet = name;
        notice.Row = zones.Names()[firstPair / zoneCount];
        notice.Column = zones.Names()[firstPair % zoneCount];
        notice.Count = repeated;
      }
      AppendNameNotices(store, d, result.Notices);
    }
    return result;
  } catch (const std::bad_alloc&) {
    store = ODStore();
    return ReadResult{ReadStatus::Rejected, std::string(messages::kReadOutOfMemory)};
  }
}

ReadResult ReadLongTableFile(const std::string& path, ODStore& store, LongLayout layout, const ReadOptions& options) {
  return ReadFromFile(path, store, [&](const ByteSource& source, ODStore& target) {
    return ReadLongTableSource(source, target, layout, options);
  });
}

}  // namespace corvane
