#include "long_table_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "cell_number.h"
#include "line_reader.h"
#include "messages.h"
#include "parallel.h"
#include "read_file.h"
#include "split_fields.h"
#include "text_output.h"

namespace corvane {
namespace {

// The read runs in three steps, the first and the second split across
// threads by byte ranges of whole lines:
//   1. each chunk reads its lines into records (zone ids, data-set id,
//      values) with zone names numbered in the chunk's own order of first
//      appearance;
//   2. the chunks' names, taken in file order, number the zones of the
//      whole file, which is their order of first appearance; each chunk then
//      writes its records into the store. The first line of a cell claims it
//      in a bitmap, so no two threads write one cell;
//   3. the lines whose cell was already claimed (repeated pairs) are added
//      in file order on one thread.
// Which of two lines of a pair claims its cell depends on the threads, but
// a sum does not depend on the order of its terms, so the store and the
// messages are those of the one-thread read.

constexpr size_t kMaxListedProblems = 20;

bool IsStackedHeading(std::string_view cell) {
  return cell == "データセット" || EqualsIgnoringAsciiCase(cell, "dataset") || EqualsIgnoringAsciiCase(cell, "data set");
}

uint64_t HashText(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  const char* p = text.data();
  size_t n = text.size();
  auto mix = [&](uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  };
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    mix(word);
  }
  if (n > 0) {
    uint64_t word = 0;
    std::memcpy(&word, p, n);
    mix(word);
  }
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// Texts numbered in the order they are first given, found again by text.
class NameIndex {
 public:
  NameIndex() : slots_(64, 0), mask_(63) {}

  // The number of `name`, which is added when it is new.
  uint32_t Intern(std::string_view name) {
    const uint64_t hash = HashText(name);
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const uint32_t entry = slots_[slot];
      if (entry == 0) break;
      if (hashes_[entry - 1] == hash && names_[entry - 1] == name) return entry - 1;
    }
    const auto id = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
    hashes_.push_back(hash);
    if (names_.size() * 2 > slots_.size()) {
      Rehash(slots_.size() * 2);
    } else {
      Place(id);
    }
    return id;
  }

  const std::vector<std::string>& Names() const { return names_; }

 private:
  void Place(uint32_t id) {
    size_t slot = hashes_[id] & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = id + 1;
  }
  void Rehash(size_t size) {
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (uint32_t id = 0; id < names_.size(); ++id) Place(id);
  }

  std::vector<std::string> names_;
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> slots_;  // id + 1; 0 is an empty slot
  size_t mask_;
};

struct Shape {
  bool Stacked = false;
  char Separator = ',';
  size_t ValueColumns = 1;            // values per line
  size_t Fields = 0;                  // fields a line is read for
  std::vector<std::string> Headings;  // the data sets of the columns layout
};

enum class ProblemKind { MissingZone, OutOfRange, SumOutOfRange };

struct Problem {
  uint64_t Line = 0;  // within its chunk until the chunks are joined, then in the file (from 1)
  ProblemKind Kind = ProblemKind::MissingZone;
  uint32_t Record = 0;  // the line's record, for OutOfRange and SumOutOfRange
  uint32_t Column = 0;  // the value column, for OutOfRange and SumOutOfRange
};

// The lines that start in one chunk of the text, as records.
struct Chunk {
  NameIndex Zones;
  NameIndex DataSets;            // stacked layout only
  std::vector<uint32_t> Ids;     // per record: origin, destination[, data set]
  std::vector<int32_t> Values;   // per record: ValueColumns values
  uint32_t Records = 0;
  std::vector<Problem> Problems;
  std::vector<uint32_t> Repeats;  // records whose cell an earlier record claimed
  uint64_t LineCount = 0;         // every line of the chunk, separators too
  std::vector<uint32_t> ZoneIds, DataSetIds;  // local number to the file's
};

// What one thread keeps between lines.
struct Scratch {
  explicit Scratch(TextEncoding encoding) : Decoder(encoding) {}
  TextDecoder Decoder;
  std::vector<std::string_view> Fields;
  std::string Origin;  // the last origin, in the file's bytes, and its number
  uint32_t OriginId = 0;
  bool HasOrigin = false;
};

// Cuts a line without quotes into its first `count` fields as the splitter
// would (at the separator, spaces trimmed); missing fields are empty.
void CutPlainFields(std::string_view line, char separator, size_t count, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t start = 0;
  while (fields.size() < count) {
    if (start > line.size()) {
      fields.emplace_back();
      continue;
    }
    const size_t stop = line.find(separator, start);
    const size_t end = stop == std::string_view::npos ? line.size() : stop;
    fields.push_back(TrimSpaces(line.substr(start, end - start)));
    start = end + 1;
  }
}

void ReadLine(std::string_view line, const Shape& shape, Chunk& chunk, Scratch& scratch) {
  const uint64_t lineIndex = chunk.LineCount++;
  std::vector<std::string_view>& fields = scratch.Fields;
  // Without a quote the bytes can be cut as they are: separators, spaces and
  // the characters of numbers are bytes below 0x40, which no Windows-31J
  // character contains. Names are decoded one by one below.
  const bool plain = line.find('"') == std::string_view::npos;
  if (plain) {
    CutPlainFields(line, shape.Separator, shape.Fields, fields);
  } else {
    SplitFieldViews(scratch.Decoder.Text(line), fields, shape.Separator);
    fields.resize(std::max(fields.size(), shape.Fields));
  }
  if (fields[0].empty()) return;  // a separator line
  const size_t zoneAt = shape.Stacked ? 1 : 0;
  const std::string_view origin = fields[zoneAt], destination = fields[zoneAt + 1];
  if (origin.empty() || destination.empty()) {
    chunk.Problems.push_back({lineIndex, ProblemKind::MissingZone, 0, 0});
    return;
  }
  auto intern = [&](NameIndex& index, std::string_view name) {
    return index.Intern(plain ? scratch.Decoder.Text(name) : name);
  };
  // Long tables are mostly sorted by origin: the same origin line after line.
  uint32_t originId;
  if (plain && scratch.HasOrigin && origin == scratch.Origin) {
    originId = scratch.OriginId;
  } else {
    originId = intern(chunk.Zones, origin);
    if (plain) {
      scratch.Origin.assign(origin);
      scratch.OriginId = originId;
      scratch.HasOrigin = true;
    }
  }
  const uint32_t destinationId = intern(chunk.Zones, destination);
  const uint32_t record = chunk.Records++;
  chunk.Ids.push_back(originId);
  chunk.Ids.push_back(destinationId);
  if (shape.Stacked) chunk.Ids.push_back(intern(chunk.DataSets, fields[0]));
  const size_t valueAt = shape.Stacked ? 3 : 2;
  for (size_t j = 0; j < shape.ValueColumns; ++j) {
    const CellNumber number = ParseCellNumber(fields[valueAt + j]);
    chunk.Values.push_back(number.Value);
    if (!number.InRange) chunk.Problems.push_back({lineIndex, ProblemKind::OutOfRange, record, static_cast<uint32_t>(j)});
  }
}

// Reads the lines that start in [begin, limit).
void ReadChunk(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t limit, const Shape& shape,
               Chunk& chunk, Scratch& scratch) {
  const uint64_t start = LineStartAtOrAfter(source, format, begin);
  if (start >= limit) return;
  const size_t blockSize = static_cast<size_t>(std::min<uint64_t>(LineReader::kDefaultBlockSize, limit - start + 4096));
  LineReader reader(source, format, start, source.Size(), blockSize);
  scratch.HasOrigin = false;
  std::string_view line;
  while (reader.Position() < limit && reader.NextRaw(line)) ReadLine(line, shape, chunk, scratch);
}

// Finds the header: the first line whose first field is not empty. Gives
// false when there is none; `textStart` is set to the offset after it and
// `headerLine` to its line number.
bool ReadHeader(const ByteSource& source, const TextFormat& format, LongLayout layout, Shape& shape, uint64_t& textStart,
                uint64_t& headerLine, std::string_view& message) {
  LineReader reader(source, format);
  std::string_view line;
  std::vector<std::string_view> fields;
  while (reader.Next(line)) {
    ++headerLine;
    shape.Separator = line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos ? '\t' : ',';
    int32_t n = SplitFieldViews(line, fields, shape.Separator);
    if (fields[0].empty()) continue;
    textStart = reader.Position();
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

// Writes every chunk's records into the flows; a record whose cell an
// earlier one (in this thread or another) has claimed goes to Repeats.
template <bool kShared>
void WriteRecords(Chunk& chunk, const Shape& shape, size_t zoneCount, std::vector<std::atomic<uint64_t>>& claimed,
                  ODStore& store) {
  const size_t stride = shape.Stacked ? 3 : 2;
  const size_t cells = zoneCount * zoneCount;
  for (size_t r = 0; r < chunk.Records; ++r) {
    const uint32_t* ids = chunk.Ids.data() + r * stride;
    const size_t pair = static_cast<size_t>(chunk.ZoneIds[ids[0]]) * zoneCount + chunk.ZoneIds[ids[1]];
    const size_t cell = shape.Stacked ? static_cast<size_t>(chunk.DataSetIds[ids[2]]) * cells + pair : pair;
    const uint64_t bit = uint64_t{1} << (cell & 63);
    std::atomic<uint64_t>& word = claimed[cell >> 6];
    uint64_t before;
    if constexpr (kShared) {
      before = word.fetch_or(bit, std::memory_order_relaxed);
    } else {
      before = word.load(std::memory_order_relaxed);
      word.store(before | bit, std::memory_order_relaxed);
    }
    if ((before & bit) != 0) {
      chunk.Repeats.push_back(static_cast<uint32_t>(r));
      continue;
    }
    const int32_t* values = chunk.Values.data() + r * shape.ValueColumns;
    for (size_t j = 0; j < shape.ValueColumns; ++j) store.Flows[j * cells + cell] = values[j];
  }
}

std::string PairText(const ODStore& store, size_t dataSet, const Chunk& chunk, uint32_t record, const Shape& shape) {
  const size_t stride = shape.Stacked ? 3 : 2;
  const uint32_t* ids = chunk.Ids.data() + record * stride;
  const DataSetInfo& info = store.DataSets[dataSet];
  const size_t names = static_cast<size_t>(info.RowNameStart);
  return messages::PairText(info.Name, store.RowNames[names + chunk.ZoneIds[ids[0]]],
                            store.RowNames[names + chunk.ZoneIds[ids[1]]]);
}

}  // namespace

bool ParseLongLayout(std::string_view name, LongLayout& layout) {
  if (name == "auto") {
    layout = LongLayout::Auto;
  } else if (name == "columns") {
    layout = LongLayout::Columns;
  } else if (name == "stacked") {
    layout = LongLayout::Stacked;
  } else {
    return false;
  }
  return true;
}

ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout, const ReadOptions& options) {
  store = ODStore();
  try {
    const int threads = ReadThreadCount(options);
    const TextFormat format = DetectTextFormat(source, threads);
    Shape shape;
    uint64_t textStart = 0, headerLine = 0;
    std::string_view headerProblem;
    if (!ReadHeader(source, format, layout, shape, textStart, headerLine, headerProblem)) {
      if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};
      return ReadResult{ReadStatus::Rejected, std::string(headerProblem)};
    }

    // Step 1.
    const ChunkSplit split = SplitIntoChunks(options, threads, textStart, source.Size());
    const size_t chunkCount = split.Count;
    std::vector<Chunk> chunks(chunkCount);
    std::vector<Scratch> scratch;
    scratch.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) scratch.emplace_back(format.Encoding);
    RunTasks(threads, chunkCount, [&](size_t worker, size_t i) {
      if (split.Begin(i) < split.End) ReadChunk(source, format, split.Begin(i), split.Limit(i), shape, chunks[i], scratch[worker]);
    });
    if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};

    // Step 2: the file's zones and data sets, in order of first appearance.
    NameIndex zones, dataSets;
    uint64_t lineBase = headerLine;
    for (Chunk& chunk : chunks) {
      for (const std::string& name : chunk.Zones.Names()) chunk.ZoneIds.push_back(zones.Intern(name));
      for (const std::string& name : chunk.DataSets.Names()) chunk.DataSetIds.push_back(dataSets.Intern(name));
      for (Problem& problem : chunk.Problems) problem.Line += lineBase + 1;
      lineBase += chunk.LineCount;
    }
    const size_t zoneCount = zones.Names().size();
    const size_t dataSetCount = shape.Stacked ? dataSets.Names().size() : shape.Headings.size();
    const size_t cells = zoneCount * zoneCount;
    constexpr auto kMaxCount = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (zoneCount > 0 && (cells / zoneCount != zoneCount || cells > kMaxCount || dataSetCount > kMaxCount / cells ||
                          zoneCount * dataSetCount > kMaxCount)) {
      return ReadResult{ReadStatus::Rejected, std::string(messages::kTooLarge)};
    }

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

    const size_t claimCells = shape.Stacked ? cells * dataSetCount : cells;
    std::vector<std::atomic<uint64_t>> claimed((claimCells + 63) / 64);
    if (threads > 1 && chunkCount > 1) {
      RunTasks(threads, chunkCount, [&](size_t, size_t i) { WriteRecords<true>(chunks[i], shape, zoneCount, claimed, store); });
    } else {
      for (Chunk& chunk : chunks) WriteRecords<false>(chunk, shape, zoneCount, claimed, store);
    }

    // Step 3: repeated pairs are added up.
    const size_t stride = shape.Stacked ? 3 : 2;
    for (Chunk& chunk : chunks) {
      std::sort(chunk.Repeats.begin(), chunk.Repeats.end());
      for (uint32_t r : chunk.Repeats) {
        const uint32_t* ids = chunk.Ids.data() + r * stride;
        const size_t pair = static_cast<size_t>(chunk.ZoneIds[ids[0]]) * zoneCount + chunk.ZoneIds[ids[1]];
        const size_t dataSet = shape.Stacked ? chunk.DataSetIds[ids[2]] : 0;
        for (size_t j = 0; j < shape.ValueColumns; ++j) {
          int32_t& cell = store.Flows[(dataSet + j) * cells + pair];
          const int64_t sum = int64_t{cell} + chunk.Values[r * shape.ValueColumns + j];
          if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) {
            cell = 0;
            chunk.Problems.push_back({0, ProblemKind::SumOutOfRange, r, static_cast<uint32_t>(j)});
          } else {
            cell = static_cast<int32_t>(sum);
          }
        }
      }
    }

    // Problems in file order, sums after the lines; a long list is cut short.
    std::vector<std::pair<const Chunk*, const Problem*>> problems;
    for (const Chunk& chunk : chunks) {
      for (const Problem& problem : chunk.Problems) problems.emplace_back(&chunk, &problem);
    }
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) {
      const bool aSum = a.second->Kind == ProblemKind::SumOutOfRange, bSum = b.second->Kind == ProblemKind::SumOutOfRange;
      return aSum != bSum ? bSum : a.second->Line < b.second->Line;
    });
    std::string text;
    for (size_t k = 0; k < problems.size() && k < kMaxListedProblems; ++k) {
      const Chunk& chunk = *problems[k].first;
      const Problem& problem = *problems[k].second;
      const size_t dataSet = shape.Stacked ? chunk.DataSetIds[chunk.Ids[problem.Record * stride + 2]] : problem.Column;
      switch (problem.Kind) {
        case ProblemKind::MissingZone:
          messages::AppendLineWithoutZone(text, problem.Line);
          break;
        case ProblemKind::OutOfRange:
          messages::AppendPairOutOfRange(text, PairText(store, dataSet, chunk, problem.Record, shape), problem.Line);
          break;
        case ProblemKind::SumOutOfRange:
          messages::AppendPairSumOutOfRange(text, PairText(store, dataSet, chunk, problem.Record, shape));
          break;
      }
    }
    if (problems.size() > kMaxListedProblems) {
      messages::AppendMoreProblems(text, problems.size() - kMaxListedProblems);
    }
    if (!text.empty()) return ReadResult{ReadStatus::Rejected, text};
    SplitIntraFlows(store);
    return ReadResult{ReadStatus::Accepted, std::string()};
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
