#include "core/formats/long_table_reader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Joins a data set and a split value into the key of a line; a separator
// byte, which no name holds and no Windows-31J character contains.
constexpr char kKeyJoiner = '\x1F';

// The first lines a read looks at for its header and columns.
constexpr size_t kSampleLines = 200;

constexpr size_t kNone = static_cast<size_t>(-1);

// The origin's number when its line is a total line and it has none.
constexpr uint32_t kTotalLineZone = static_cast<uint32_t>(-1);

// Where a line's cells are, as the header's columns say.
struct Shape {
  char Separator = ',';
  size_t Fields = 0;      // pass 2 cuts this many: the header's width
  size_t NameFields = 0;  // pass 1 cuts this many: up to the last column that names something
  size_t Lead = 0;        // a line whose cell here is empty is left out
  size_t Origin = 0, Destination = 1;
  size_t OriginLabel = kNone, DestinationLabel = kNone;
  size_t Key = kNone, Split = kNone;  // data set and split columns
  std::vector<size_t> Values;
  std::vector<std::string> Headings;  // the value columns' names
  size_t ValueColumns() const { return Values.size(); }
  bool Keyed() const { return Key != kNone || Split != kNone; }
  bool Labelled() const { return OriginLabel != kNone || DestinationLabel != kNone; }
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
  std::vector<int64_t> Values;  // as the store keeps them: whole numbers or millionths
};

// One chunk's names, the numbers they get in the file, and what its lines
// gave that the store cannot hold. Each on cache lines of its own, since a
// thread writes its chunk on every line.
struct alignas(64) Chunk {
  NameIndex Zones;
  std::vector<std::string> RawZones;  // per zone: its bytes in the file when read from a plain line, else empty
  std::vector<uint8_t> Totals;        // per zone: a total word (合計, 計, …), whose lines are left out
  std::vector<std::string> Labels;    // per zone, when the table has name columns: the first line's name
  NameIndex DataSets;                 // stacked layout only
  std::vector<uint32_t> ZoneIds, DataSetIds;  // chunk's number to the file's
  std::vector<Problem> Problems;
  std::vector<Repeat> Repeats;
  // Pass 2 into a sparse store, per data line: its row among every line
  // block's rows (block × zones + origin; a line block is the data sets of
  // one key, one per value column), its destination and its values, one
  // per value column, as the store keeps them.
  std::vector<uint32_t> EntryRows, EntryColumns;
  std::vector<int64_t> EntryValues;
  std::vector<CellTally> Tallies;  // pass 2: per data set
  LineTally Skipped;               // pass 2: skipped lines that hold a cell, numbered within the chunk from 0
  LineTally TotalLines;            // pass 2: lines of a total, likewise
  LineTally Wide;                  // pass 2: lines with cells beyond the header's, likewise
  std::string DigitGroup;          // the first wide line's cells as a digit-grouped number, if they are one
  bool Notes = false;              // pass 2: a skipped line is a note (one cell alone)
  bool Replacing = false;          // pass 1 decoded a byte of the chunk to U+FFFD
  ReplacedTally Replaced;          // pass 2: U+FFFD per line, numbered within the chunk from 0
  uint64_t LineCount = 0;  // every line of the chunk, separators too
};

// Which bytes of [p, p + n), n at most 64, are the separator, a double
// quote, a space or the line end (LF, or CR for CR line ends): bit i for
// byte i. Sixteen bytes at a time where the processor has the
// instructions, never reading outside the range (a range that is not a
// whole number of steps ends with a step that overlaps the one before):
// lines are mostly a few dozen bytes, and a search per line end and per
// field costs more than one look at every byte.
struct ByteMasks {
  uint64_t Separators = 0, Quotes = 0, Spaces = 0, LineEnds = 0;
};

class ByteMasker {
 public:
  explicit ByteMasker(char separator = ',', char lineEnd = '\n') : separator_(separator), lineEnd_(lineEnd) {
#if defined(__SSE2__)
    separators_ = _mm_set1_epi8(separator);
    quotes_ = _mm_set1_epi8('"');
    spaces_ = _mm_set1_epi8(' ');
    lineEnds_ = _mm_set1_epi8(lineEnd);
#endif
  }

  ByteMasks operator()(const char* p, size_t n) const {
    ByteMasks masks;
#if defined(__SSE2__)
    if (n >= 16) {
      size_t offset = 0;
      for (; offset + 16 <= n; offset += 16) Add(Load16(p + offset), offset, masks);
      if (offset < n) Add(Load16(p + n - 16), n - 16, masks);
      return masks;
    }
    if (n >= 8) {
      // Eight bytes in the low half; the high half's zeros match none of the four.
      Add(Load8(p), 0, masks);
      Add(Load8(p + n - 8), n - 8, masks);
      return masks;
    }
#endif
    for (size_t i = 0; i < n; ++i) {
      const uint64_t bit = uint64_t{1} << i;
      if (p[i] == separator_) masks.Separators |= bit;
      if (p[i] == '"') masks.Quotes |= bit;
      if (p[i] == ' ') masks.Spaces |= bit;
      if (p[i] == lineEnd_) masks.LineEnds |= bit;
    }
    return masks;
  }

 private:
  char separator_, lineEnd_;
#if defined(__SSE2__)
  __m128i separators_, quotes_, spaces_, lineEnds_;
  static __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static __m128i Load8(const char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
  static uint64_t Bits(__m128i bytes, __m128i wanted, size_t shift) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) << shift;
  }
  void Add(__m128i bytes, size_t shift, ByteMasks& masks) const {
    masks.Separators |= Bits(bytes, separators_, shift);
    masks.Quotes |= Bits(bytes, quotes_, shift);
    masks.Spaces |= Bits(bytes, spaces_, shift);
    masks.LineEnds |= Bits(bytes, lineEnds_, shift);
  }
#endif
};

// The masks of a run of lines [base, base + size) by windows of 64 bytes
// from base, each window looked at once, while the lines in it are cut.
class RunWindows {
 public:
  RunWindows(const ByteMasker& masker, const char* base, size_t size) : masker_(masker), base_(base), size_(size) {}
  const ByteMasks& operator()(size_t window) {
    if (window != kept_) {
      masks_ = masker_(base_ + window, std::min<size_t>(64, size_ - window));
      kept_ = window;
    }
    return masks_;
  }
  // The first line end at or after `from`, else the end of the run.
  size_t LineEnd(size_t from) {
    for (size_t window = from & ~size_t{63}; window < size_; window += 64) {
      const uint64_t ends = (*this)(window).LineEnds & (~uint64_t{0} << (from > window ? from - window : 0));
      if (ends != 0) return window + static_cast<size_t>(std::countr_zero(ends));
    }
    return size_;
  }

 private:
  const ByteMasker& masker_;
  const char* base_;
  size_t size_;
  size_t kept_ = static_cast<size_t>(-1);
  ByteMasks masks_;
};

// What one thread keeps between lines of a chunk, on cache lines of its own.
struct alignas(64) Scratch {
  explicit Scratch(TextEncoding encoding) : Decoder(encoding) {}
  TextDecoder Decoder;
  ByteMasker Masker;
  std::vector<std::string_view> Fields;  // shape.Fields entries
  std::vector<std::string_view> Split;   // a line with quotes, split whole
  std::string Origin, DataSet;  // the last of each, in the file's bytes, and its number
  std::string Joined;           // a data set and a split value, as one key
  uint32_t OriginId = 0, DataSetId = 0, DestinationId = 0;
  bool HasOrigin = false, HasDataSet = false, HasDestination = false;
  void StartChunk(char separator, char lineEnd) {
    HasOrigin = HasDataSet = HasDestination = false;
    Masker = ByteMasker(separator, lineEnd);
  }
};

// Cuts the first `count` (at most shape.Fields, at least 1) fields of the
// line [base + begin, base + end) into scratch.Fields (sized by ReadChunk)
// as the splitter gives them; missing fields are empty. `more` tells
// whether the line has fields after them. Gives true when the fields are
// the line's own bytes (no quote among them): separators, spaces and the
// characters of numbers are bytes below 0x40, which no Windows-31J
// character contains, so the cut is that of the decoded text. With a quote
// the decoded line goes through the splitter. A quote after the fields
// that are cut does not matter. `windows` gives the masks of the 64 bytes
// from base + a multiple of 64. Kept out of ReadLine, whose every line
// comes here: inlined, it leaves the line's own work too few registers
// (the 9-million-line table read 5 % slower so).
[[gnu::noinline]] bool CutFields(const char* base, size_t begin, size_t end, RunWindows& windows, const Shape& shape,
                                 size_t count, Scratch& scratch, bool& more) {
  std::string_view* const fields = scratch.Fields.data();
  size_t k = 0;
  size_t start = begin;      // of the field being cut
  uint64_t spacesSoFar = 0;  // any space in the line's windows looked at
  // The field [start, stop) without the spaces at its ends, as TrimSpaces
  // gives it; a line without a space needs no look.
  const auto add = [&](size_t stop) {
    const char* first = base + start;
    const char* last = base + stop;
    if (spacesSoFar != 0) {
      while (first != last && *first == ' ') ++first;
      while (last != first && last[-1] == ' ') --last;
    }
    fields[k++] = std::string_view(first, static_cast<size_t>(last - first));
  };
  for (size_t window = begin & ~size_t{63};; window += 64) {
    const ByteMasks& masks = windows(window);
    // The bits of the line's bytes alone.
    uint64_t line = ~uint64_t{0} << (begin > window ? begin - window : 0);
    if (end - window < 64) line &= (uint64_t{1} << (end - window)) - 1;
    const uint64_t quotes = masks.Quotes & line;
    spacesSoFar |= masks.Spaces & line;
    // A quote in the field being cut sends the line to the splitter.
    const unsigned firstQuote = quotes != 0 ? static_cast<unsigned>(std::countr_zero(quotes)) : 64;
    bool quoted = quotes != 0;
    for (uint64_t separators = masks.Separators & line; separators != 0; separators &= separators - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(separators));
      if (firstQuote < at) break;
      add(window + at);
      if (k == count) {
        more = true;
        return true;
      }
      start = window + at + 1;
    }
    if (quoted) {
      const std::string_view text(base + begin, end - begin);
      std::vector<std::string_view>& split = scratch.Split;
      SplitFieldViews(scratch.Decoder.Text(text), split, shape.Separator);
      for (k = 0; k < count; ++k) fields[k] = k < split.size() ? split[k] : std::string_view();
      more = split.size() > count;
      return false;
    }
    if (end - window <= 64) break;
  }
  add(end);
  for (; k < count; ++k) fields[k] = std::string_view();
  more = false;
  return true;
}

// Equality of two short texts without a call into the C library, which
// costs more than the comparison itself for zone codes of a few bytes: a
// text of 4 to 8 bytes is compared as two words that overlap (its first
// and its last 4 bytes), a longer one 8 bytes at a time and by its last 8.
template <typename Word>
Word WordAt(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

bool SameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      if (WordAt<uint64_t>(x + i) != WordAt<uint64_t>(y + i)) return false;
    }
    return WordAt<uint64_t>(x + n - 8) == WordAt<uint64_t>(y + n - 8);
  }
  if (n >= 4) {
    return WordAt<uint32_t>(x) == WordAt<uint32_t>(y) && WordAt<uint32_t>(x + n - 4) == WordAt<uint32_t>(y + n - 4);
  }
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

// The chunk's number of a zone name. Long tables are mostly sorted by
// origin and then by destination, so the origin is most often the one
// before and the destination the one after the one before (or the first);
// those are compared as bytes before the name is looked up.
// The lookup itself, when the guesses missed.
// An origin that is new is not numbered when its line is a total line (its
// destination a total word), so that zones come in the order of the lines
// that are read.
[[gnu::noinline]] uint32_t LookUpZone(std::string_view name, bool plain, bool origin, std::string_view destination,
                                      const Shape& shape, Chunk& chunk, Scratch& scratch) {
  const size_t before = chunk.Zones.Names().size();
  if (origin) {
    const bool totalDestination = IsTotalWord(plain ? scratch.Decoder.Text(destination) : destination);
    if (totalDestination && !chunk.Zones.Contains(plain ? scratch.Decoder.Text(name) : name)) return kTotalLineZone;
  }
  const uint32_t id = chunk.Zones.Intern(plain ? scratch.Decoder.Text(name) : name);
  if (chunk.Zones.Names().size() > before) {
    chunk.RawZones.emplace_back(plain ? name : std::string_view());
    chunk.Totals.push_back(IsTotalWord(chunk.Zones.Names().back()) ? 1 : 0);
    if (shape.Labelled()) {
      const size_t at = origin ? shape.OriginLabel : shape.DestinationLabel;
      const std::string_view label = at != kNone ? scratch.Fields[at] : std::string_view();
      chunk.Labels.emplace_back(plain ? scratch.Decoder.Text(label) : label);
    }
  }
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

[[gnu::always_inline]] inline uint32_t ZoneId(std::string_view name, bool plain, bool origin, std::string_view destination, const Shape& shape,
                       Chunk& chunk, Scratch& scratch) {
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
  return LookUpZone(name, plain, origin, destination, shape, chunk, scratch);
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
  bool Decimals = false;  // the values go to MicroFlows, in millionths
  bool Sparse = false;    // the lines go to their chunk's entries, not to the store's cells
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

// A line left out: counted as a total line when a cell is a total word,
// else as a skipped line when it holds any cell, as the splitter cuts it.
// Only the lines left out ask, so it stays off the path of the data lines.
[[gnu::noinline]] void NoteLeftOut(std::string_view line, const Shape& shape, Chunk& chunk, Scratch& scratch,
                                   uint64_t lineIndex) {
  std::vector<std::string_view>& split = scratch.Split;
  SplitFieldViews(scratch.Decoder.Text(line), split, shape.Separator);
  if (std::any_of(split.begin(), split.end(), [](std::string_view cell) { return IsTotalWord(cell); })) {
    chunk.TotalLines.Note(1, static_cast<int64_t>(lineIndex));
  } else if (std::any_of(split.begin(), split.end(), [](std::string_view cell) { return !cell.empty(); })) {
    chunk.Skipped.Note(1, static_cast<int64_t>(lineIndex));
  }
}

// A line without its origin or destination: a total line (合計,,999) or a
// note line (a text in its first cell alone) is left out; any other is a
// problem of the file. Off the path of the data lines.
[[gnu::noinline]] void NoteLackingZone(std::string_view line, const Shape& shape, Chunk& chunk, Scratch& scratch,
                                       uint64_t lineIndex) {
  std::vector<std::string_view>& split = scratch.Split;
  SplitFieldViews(scratch.Decoder.Text(line), split, shape.Separator);
  const auto filled = std::count_if(split.begin(), split.end(), [](std::string_view cell) { return !cell.empty(); });
  if (std::any_of(split.begin(), split.end(), [](std::string_view cell) { return IsTotalWord(cell); })) {
    chunk.TotalLines.Note(1, static_cast<int64_t>(lineIndex));
  } else if (filled == 1) {
    chunk.Skipped.Note(1, static_cast<int64_t>(lineIndex));
    chunk.Notes = true;
  } else {
    chunk.Problems.push_back({lineIndex, ProblemKind::MissingZone, 0, 0});
  }
}

// Whether `text` is one to three digits (after an optional sign), or
// exactly three (`group`, with an optional fraction when `last`).
bool IsDigitGroup(std::string_view text, bool group, bool last) {
  if (!group && !text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3 || (group && digits != 3)) return false;
  if (digits == text.size()) return true;
  if (!last || text[digits] != '.') return false;
  return text.size() > digits + 1 &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits) + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line with fields after the header's: counted when one of them holds a
// cell, and its cells from the last value column on kept when they make a
// digit-grouped number without its quotes (1 and 234 of 「A,B,1,234」).
// Off the path of the data lines.
[[gnu::noinline]] void NoteWide(std::string_view line, const Shape& shape, Chunk& chunk, Scratch& scratch,
                                uint64_t lineIndex) {
  std::vector<std::string_view>& split = scratch.Split;
  SplitFieldViews(scratch.Decoder.Text(line), split, shape.Separator);
  size_t end = split.size();
  while (end > shape.Fields && split[end - 1].empty()) --end;
  if (end <= shape.Fields) return;
  chunk.Wide.Note(1, static_cast<int64_t>(lineIndex));
  if (!chunk.DigitGroup.empty() || shape.Values.back() + 1 != shape.Fields) return;
  bool grouped = IsDigitGroup(split[shape.Fields - 1], false, false);
  for (size_t k = shape.Fields; grouped && k < end; ++k) grouped = IsDigitGroup(split[k], true, k + 1 == end);
  if (!grouped) return;
  std::string number;
  for (size_t k = shape.Fields - 1; k < end; ++k) {
    if (!number.empty()) number += ',';
    number += split[k];
  }
  chunk.DigitGroup = number;
}

// The U+FFFD that the names of a plain line decode to. Every line counts,
// whether its names were decoded or found again by their bytes, so the
// count and the lines do not depend on where the chunks start. Asked only
// in a chunk where pass 1 replaced a byte (pass 1 decodes the bytes of
// every name of the chunk at least once), so it stays off the path of the
// data lines.
[[gnu::noinline]] int64_t NameReplacements(const Shape& shape, Scratch& scratch) {
  const uint64_t before = scratch.Decoder.Replacements();
  for (const size_t at : {shape.Origin, shape.Destination, shape.Key, shape.Split}) {
    if (at != kNone) scratch.Decoder.Text(scratch.Fields[at]);
  }
  return static_cast<int64_t>(scratch.Decoder.Replacements() - before);
}

// The text that names a line's data set: its data-set cell, its split
// cell, or both.
std::string_view KeyText(const Shape& shape, Scratch& scratch) {
  const std::vector<std::string_view>& fields = scratch.Fields;
  if (shape.Split == kNone) return fields[shape.Key];
  if (shape.Key == kNone) return fields[shape.Split];
  scratch.Joined.assign(fields[shape.Key]);
  scratch.Joined += kKeyJoiner;
  scratch.Joined += fields[shape.Split];
  return scratch.Joined;
}

// The name of the data set of a key (a data-set cell, a split cell, or
// both joined) and a value column: the data set alone when it has one
// value column, else with the value column's; a split value after it
// (「トリップ数・通勤」).
std::string KeyedName(const Shape& shape, const std::string& key, size_t value) {
  const bool both = shape.Key != kNone && shape.Split != kNone;
  std::string dataSet = shape.Key == kNone ? std::string() : both ? key.substr(0, key.find(kKeyJoiner)) : key;
  const std::string joiner(messages::kNameJoiner);
  if (shape.Split == kNone) return shape.ValueColumns() == 1 ? dataSet : dataSet + joiner + shape.Headings[value];
  const std::string splitValue = both ? key.substr(key.find(kKeyJoiner) + 1) : key;
  std::string name = dataSet.empty() ? std::string() : dataSet + joiner;
  if (shape.Key == kNone || shape.ValueColumns() > 1) name += shape.Headings[value] + joiner;
  return name + splitValue;
}

// A cell of one to eight plain digits, read without a branch on its
// length: the lengths of a column's values change from line to line, and
// a loop per digit guesses wrong at the end of most of them. The 8 bytes
// that end with the cell are loaded at once (when they are all the line's,
// from `lineStart` on), those before the cell taken as '0', then checked
// and turned into the number together. False for any other text, or when
// the cell is too near the line's start; ParsePlainDigits gives the same
// value for every cell this reads.
inline bool ReadEightDigits(std::string_view text, const char* lineStart, int32_t& value) {
  const size_t n = text.size();
  if (n == 0 || n > 8 || static_cast<size_t>(text.data() - lineStart) + n < 8) return false;
  uint64_t word;
  std::memcpy(&word, text.data() + n - 8, 8);
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  // The lowest bytes are the first in memory on a little-endian system.
  static_assert(std::endian::native == std::endian::little);
  const uint64_t before = n == 8 ? 0 : (uint64_t{1} << (8 * (8 - n))) - 1;
  word = (word & ~before) | (kZeros & before);
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
  if (((word & kHighNibbles) | (((word + 0x0606060606060606ull) & kHighNibbles) >> 4)) != 0x3333333333333333ull) {
    return false;
  }
  word -= kZeros;
  word = word * 10 + (word >> 8);  // pairs of digits
  constexpr uint64_t kPairs = 0x000000FF000000FFull;
  word = ((word & kPairs) * (100 + (uint64_t{1000000} << 32)) + ((word >> 16) & kPairs) * (1 + (uint64_t{10000} << 32))) >> 32;
  value = static_cast<int32_t>(word);
  return true;
}

// Pass 1 (`kNames`, `target` null) or pass 2 on the line [base + begin,
// base + end), whose masks `windows` gives. `kSparse`: pass 2 into a
// sparse store (target->Sparse). Each pass and form its own instance, so
// that each stays as lean as it can (pass 1 of the 9-million-line table
// took 11 % longer in one shared with pass 2's).
template <bool kSparse, bool kNames>
[[gnu::noinline]] void ReadLine(const char* base, size_t begin, size_t end, RunWindows& windows, const Shape& shape,
                                Chunk& chunk, Scratch& scratch, Target* target) {
  const std::string_view line(base + begin, end - begin);
  const uint64_t lineIndex = chunk.LineCount++;
  const uint64_t replacedBefore = scratch.Decoder.Replacements();
  // Pass 1 needs the names alone.
  bool more = false;
  const bool plain = CutFields(base, begin, end, windows, shape, kNames ? shape.NameFields : shape.Fields, scratch, more);
  const std::vector<std::string_view>& fields = scratch.Fields;
  // A line whose first cell is empty is left out: a separator line, a
  // line of empty cells, a spreadsheet's total line (,total,99), but also
  // a line that lacks its origin (,b,7), which is why one that holds a
  // cell is counted for a notice.
  if (fields[shape.Lead].empty()) {
    if (!kNames) NoteLeftOut(line, shape, chunk, scratch, lineIndex);
    return;
  }
  const std::string_view origin = fields[shape.Origin], destination = fields[shape.Destination];
  if (origin.empty() || destination.empty()) {
    if (!kNames) NoteLackingZone(line, shape, chunk, scratch, lineIndex);
    return;
  }
  // A total line is left out before its destination is numbered.
  const uint32_t originId = ZoneId(origin, plain, true, destination, shape, chunk, scratch);
  const bool totalOrigin = originId == kTotalLineZone || chunk.Totals[originId] != 0;
  const uint32_t destinationId = totalOrigin ? 0 : ZoneId(destination, plain, false, {}, shape, chunk, scratch);
  if (totalOrigin || chunk.Totals[destinationId] != 0) {
    if (!kNames) chunk.TotalLines.Note(1, static_cast<int64_t>(lineIndex));
    return;
  }
  const uint32_t dataSetId = shape.Keyed() ? DataSetId(KeyText(shape, scratch), plain, chunk, scratch) : 0;
  if constexpr (kNames) return;

  const size_t n = target->ZoneCount;
  const size_t valueColumns = shape.ValueColumns();
  uint64_t cell = static_cast<uint64_t>(chunk.ZoneIds[originId]) * n + chunk.ZoneIds[destinationId];
  // The line's first data set; its cell is in that data set's block.
  const size_t firstDataSet = shape.Keyed() ? static_cast<size_t>(chunk.DataSetIds[dataSetId]) * valueColumns : 0;
  cell += static_cast<uint64_t>(firstDataSet) * target->Cells;
  int32_t* const flows = target->Store.Flows.data();
  int64_t* const microFlows = target->Store.MicroFlows.data();
  const bool first = !kSparse && Claim(*target, cell);
  Repeat* repeat = nullptr;
  if constexpr (kSparse) {
    const uint64_t block = shape.Keyed() ? chunk.DataSetIds[dataSetId] : 0;
    chunk.EntryRows.push_back(static_cast<uint32_t>(block * n + chunk.ZoneIds[originId]));
    chunk.EntryColumns.push_back(chunk.ZoneIds[destinationId]);
  } else if (!first) {
    repeat = &chunk.Repeats.emplace_back();
    repeat->Cell = cell;
  }
  for (size_t j = 0; j < valueColumns; ++j) {
    const std::string_view text = fields[shape.Values[j]];
    // Most cells are a few digits, which need none of the general reading.
    CellNumber number;
    if (target->Decimals) {
      number = ParseCellMicros(text);
    } else if (!(plain && ReadEightDigits(text, line.data(), number.Value)) && !ParsePlainDigits(text, number.Value)) {
      number = ParseCellNumber(text);
    }
    if (!number.InRange) chunk.Problems.push_back({lineIndex, ProblemKind::OutOfRange, cell, static_cast<uint32_t>(j)});
    chunk.Tallies[firstDataSet + j].Note(number, static_cast<int32_t>(chunk.ZoneIds[originId]),
                                         static_cast<int32_t>(chunk.ZoneIds[destinationId]), text, !plain,
                                         static_cast<int64_t>(lineIndex) + 1);
    if constexpr (kSparse) {
      chunk.EntryValues.push_back(target->Decimals ? number.Micros : number.Value);
    } else if (target->Decimals) {
      if (first) {
        microFlows[j * target->Cells + cell] = number.Micros;
      } else {
        repeat->Values.push_back(number.Micros);
      }
    } else if (first) {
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
  // Last, since it decodes the line again.
  if (more) NoteWide(line, shape, chunk, scratch, lineIndex);
}

// Reads the lines that start in [begin, limit): pass 1, or pass 2 with a target.
void ReadChunk(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t limit, const Shape& shape,
               Chunk& chunk, Scratch& scratch, Target* target) {
  const uint64_t start = LineStartAtOrAfter(source, format, begin);
  if (start >= limit) return;
  const size_t blockSize = static_cast<size_t>(std::min<uint64_t>(LineReader::kDefaultBlockSize, limit - start + 4096));
  LineReader reader(source, format, start, source.Size(), blockSize);
  scratch.StartChunk(shape.Separator, format.LineEnding == LineEnd::Lf ? '\n' : '\r');
  scratch.Fields.assign(shape.Fields, std::string_view());
  chunk.LineCount = 0;
  const uint64_t replacedBefore = scratch.Decoder.Replacements();
  // The lines of a block cut where they stand: one look at each byte
  // finds the line ends and the fields.
  const bool crEnds = format.LineEnding != LineEnd::Lf;
  const auto readLines = [&](auto sparse, auto names) {
    uint64_t offset = start;  // of the next line in the file
    std::string_view lines;
    while (offset < limit && reader.NextLines(lines)) {
      RunWindows windows(scratch.Masker, lines.data(), lines.size());
      for (size_t from = 0; from < lines.size() && offset < limit;) {
        const size_t end = windows.LineEnd(from);
        ReadLine<decltype(sparse)::value, decltype(names)::value>(lines.data(), from, end, windows, shape, chunk, scratch,
                                                                  target);
        size_t next = std::min(end + 1, lines.size());
        if (crEnds && next < lines.size() && lines[next] == '\n') ++next;
        offset += next - from;
        from = next;
      }
    }
  };
  if (target == nullptr) {
    readLines(std::false_type(), std::true_type());
  } else if (target->Sparse) {
    readLines(std::true_type(), std::false_type());
  } else {
    readLines(std::false_type(), std::false_type());
  }
  if (target == nullptr) chunk.Replacing = scratch.Decoder.Replacements() != replacedBefore;
}

// The pairs that more than one line gave, per line block: how many, and
// the first of them in store order (origin × zones + destination).
struct RepeatSummary {
  std::vector<int64_t> Count;
  std::vector<uint64_t> First;
  bool Any() const { return std::any_of(Count.begin(), Count.end(), [](int64_t c) { return c > 0; }); }
};

// Whether `total`, a cell's values added up, is one the store can keep.
template <typename Flow>
bool CellSumInRange(int64_t total) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return total >= -kMaxCellMicros && total <= kMaxCellMicros;
  } else {
    return total >= std::numeric_limits<int32_t>::min() && total <= std::numeric_limits<int32_t>::max();
  }
}

// Lays the entries of pass 2 out as the store's sparse rows, one set per
// data set: sorted by line block, origin and destination (a counting sort
// by row, then each row by destination), each pair's values added up, the
// diagonal to the own-zone flows, zeros left out. A pair given twice or
// more is counted in `repeats`; a sum out of a cell's range is named in
// `sumText` (pairText(data set, pair)) and kept as 0, as in a dense read.
template <typename Flow, typename PairText>
void BuildSparseRows(std::vector<Chunk>& chunks, size_t zoneCount, size_t valueColumns, size_t blocks, int threads,
                     ODStore& store, RepeatSummary& repeats, std::string& sumText, PairText pairText) {
  const size_t n = zoneCount;
  const size_t vc = valueColumns;
  const size_t rowCount = blocks * n;
  std::vector<int64_t> starts(rowCount + 1, 0);
  for (const Chunk& chunk : chunks) {
    for (const uint32_t row : chunk.EntryRows) ++starts[row + 1];
  }
  for (size_t r = 0; r < rowCount; ++r) starts[r + 1] += starts[r];
  const auto entries = static_cast<size_t>(starts[rowCount]);
  std::vector<int32_t> columns(entries);
  std::vector<int64_t> values(entries * vc);
  {
    std::vector<int64_t> next(starts.begin(), starts.end() - 1);
    for (Chunk& chunk : chunks) {
      for (size_t k = 0; k < chunk.EntryRows.size(); ++k) {
        const auto at = static_cast<size_t>(next[chunk.EntryRows[k]]++);
        columns[at] = static_cast<int32_t>(chunk.EntryColumns[k]);
        std::copy_n(chunk.EntryValues.begin() + static_cast<std::ptrdiff_t>(k * vc), vc,
                    values.begin() + static_cast<std::ptrdiff_t>(at * vc));
      }
      chunk.EntryRows = {};
      chunk.EntryColumns = {};
      chunk.EntryValues = {};
    }
  }
  // Each row by destination; most rows are short, and many come sorted.
  constexpr size_t kRowsPerTask = 4096;
  RunTasks(threads, (rowCount + kRowsPerTask - 1) / kRowsPerTask, [&](size_t, size_t task) {
    std::vector<uint32_t> order;
    std::vector<int32_t> sortedColumns;
    std::vector<int64_t> sortedValues;
    const size_t end = std::min(rowCount, (task + 1) * kRowsPerTask);
    for (size_t r = task * kRowsPerTask; r < end; ++r) {
      const auto begin = static_cast<size_t>(starts[r]);
      const auto count = static_cast<size_t>(starts[r + 1]) - begin;
      const int32_t* row = columns.data() + begin;
      if (std::is_sorted(row, row + count)) continue;
      order.resize(count);
      for (size_t k = 0; k < count; ++k) order[k] = static_cast<uint32_t>(k);
      std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return row[a] < row[b]; });
      sortedColumns.resize(count);
      sortedValues.resize(count * vc);
      for (size_t k = 0; k < count; ++k) {
        sortedColumns[k] = row[order[k]];
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((begin + order[k]) * vc), vc,
                    sortedValues.begin() + static_cast<std::ptrdiff_t>(k * vc));
      }
      std::copy(sortedColumns.begin(), sortedColumns.end(), columns.begin() + static_cast<std::ptrdiff_t>(begin));
      std::copy(sortedValues.begin(), sortedValues.end(), values.begin() + static_cast<std::ptrdiff_t>(begin * vc));
    }
  });

  repeats.Count.assign(blocks, 0);
  repeats.First.assign(blocks, 0);
  store.SparseSets.assign(blocks * vc, SparseRows());
  for (SparseRows& rows : store.SparseSets) {
    rows.RowStarts.reserve(n + 1);
    rows.RowStarts.push_back(0);
  }
  std::vector<Flow>& intra = IntraFlowsOf<Flow>(store);
  for (size_t b = 0; b < blocks; ++b) {
    for (size_t r = 0; r < n; ++r) {
      const size_t row = b * n + r;
      auto k = static_cast<size_t>(starts[row]);
      const auto end = static_cast<size_t>(starts[row + 1]);
      while (k < end) {
        const int32_t c = columns[k];
        size_t last = k + 1;
        while (last < end && columns[last] == c) ++last;
        const bool repeated = last - k > 1;
        const uint64_t pair = r * n + static_cast<size_t>(c);
        if (repeated && repeats.Count[b]++ == 0) repeats.First[b] = pair;
        for (size_t j = 0; j < vc; ++j) {
          const size_t d = b * vc + j;
          int64_t total = 0;
          for (size_t e = k; e < last; ++e) total += values[e * vc + j];
          if (repeated && !CellSumInRange<Flow>(total)) {
            messages::AppendPairSumOutOfRange(sumText, pairText(d, pair));
            total = 0;
          }
          if (static_cast<size_t>(c) == r) {
            intra[d * n + r] = static_cast<Flow>(total);
          } else if (total != 0) {
            SparseRows& rows = store.SparseSets[d];
            rows.Columns.push_back(c);
            ValuesOf<Flow>(rows).push_back(static_cast<Flow>(total));
          }
        }
        k = last;
      }
      for (size_t j = 0; j < vc; ++j) {
        SparseRows& rows = store.SparseSets[b * vc + j];
        rows.RowStarts.push_back(static_cast<int64_t>(rows.Columns.size()));
      }
    }
  }
}

// Note lines after the data (「出典：総務省,2020年」, 「注）…」): from the
// last line back, the lines none of whose value cells holds a number (the
// cells missing, empty or text) and none of whose cells is a total word,
// up to the last line that is data. Gives where they start, or `end` when
// there are none, and notes those that hold a cell in `notes`, numbered
// from 0 there. Only the file's last bytes are looked at, and more note
// lines than a table's foot holds are data after all: a bad line in the
// middle of the data, or a whole column of text, says what it says as any
// other data line. A CR among the bytes looked at is told to the format's
// watch, as the line readers of the passes would, which no longer read
// these bytes.
uint64_t TrailingNotesStart(const ByteSource& source, const TextFormat& format, const Shape& shape, uint64_t start,
                            uint64_t end, LineTally& notes) {
  constexpr uint64_t kTailBytes = 16384;
  constexpr size_t kMaxNoteLines = 20;
  if (end <= start) return end;
  const uint64_t from = end - std::min(end - start, kTailBytes);
  std::string tail(static_cast<size_t>(end - from), '\0');
  tail.resize(source.ReadAt(from, tail.data(), tail.size()));
  if (tail.size() != end - from) return end;
  const bool crEnds = format.LineEnding != LineEnd::Lf;
  if (!crEnds && tail.find('\r') != std::string::npos) {
    if (format.Watch != nullptr) format.Watch->Seen.store(true);
    return end;
  }
  // The lines that start in the tail; the first only when the tail starts
  // the data, since another may be the end of a line.
  const char lineEnd = crEnds ? '\r' : '\n';
  std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) in the tail
  for (size_t at = 0; at < tail.size();) {
    size_t stop = tail.find(lineEnd, at);
    if (stop == std::string::npos) stop = tail.size();
    if (at > 0 || from == start) lines.emplace_back(at, stop);
    at = stop + 1;
    if (crEnds && at < tail.size() && tail[at] == '\n') ++at;
  }
  TextDecoder decoder(format.Encoding);
  std::vector<std::string_view> cells;
  std::vector<size_t> held;  // the note lines that hold a cell, last first
  size_t first = lines.size();
  while (first > 0) {
    const auto [b, e] = lines[first - 1];
    SplitFieldViews(decoder.Text(std::string_view(tail).substr(b, e - b)), cells, shape.Separator);
    if (std::any_of(cells.begin(), cells.end(), [](std::string_view cell) { return IsTotalWord(cell); })) break;
    const bool number = std::any_of(shape.Values.begin(), shape.Values.end(), [&](size_t c) {
      return c < cells.size() && !TrimSpaces(cells[c]).empty() && ParseCellNumber(cells[c]).Shape != CellShape::Text;
    });
    if (number) break;
    if (std::any_of(cells.begin(), cells.end(), [](std::string_view cell) { return !cell.empty(); })) {
      if (held.size() == kMaxNoteLines) return end;
      held.push_back(first - 1);
    }
    --first;
  }
  // No data line in the tail: not a foot of notes.
  if (first == 0 || held.empty()) return end;
  for (auto k = held.rbegin(); k != held.rend(); ++k) notes.Note(1, static_cast<int64_t>(*k - first));
  return from + lines[first].first;
}

// What the first lines gave beside the shape.
struct Header {
  LongColumns Columns;
  uint64_t TextStart = 0;  // the offset after the heading lines
  uint64_t Line = 0;       // the line number of the header (from 1)
  std::string Text;        // the header line as read
  bool Notes = false;      // a skipped line above it starts with a cell: a title or a note
};

// Reads the first lines, finds the header and the columns in them, and
// lays out `shape`. The lines above the heading lines that hold a cell are
// The lines the header and the columns are found in.
LongSample ReadHeaderSample(const ByteSource& source, const TextFormat& format, const LongColumnChoice& choice) {
  return ReadLongSample(source, format, kSampleLines + static_cast<size_t>(std::max<int64_t>(choice.HeaderLine, 0)));
}

// counted in `skipped`, the U+FFFD of the heading lines in `replaced`.
bool ReadHeader(const ByteSource& source, const TextFormat& format, LongLayout layout, const LongColumnChoice& choice,
                Shape& shape, Header& header, LineTally& skipped, ReplacedTally& replaced, std::string& message) {
  const LongSample sample = ReadHeaderSample(source, format, choice);
  shape.Separator = sample.Separator;
  LongColumns& columns = header.Columns;
  if (!FindLongColumns(sample, layout, choice, columns, message)) return false;
  header.Line = columns.Header + 1;
  header.Text = sample.Texts[columns.Header];
  header.TextStart = sample.Ends[columns.Header];
  for (size_t i = 0; i < columns.Top; ++i) {
    const std::vector<std::string>& cells = sample.Lines[i];
    if (std::any_of(cells.begin(), cells.end(), [](const std::string& cell) { return !cell.empty(); })) {
      skipped.Note(1, static_cast<int64_t>(i + 1));
      if (!cells[0].empty()) header.Notes = true;
    }
  }
  for (size_t i = columns.Top; i <= columns.Header; ++i) {
    const uint64_t before = i > 0 ? sample.ReplacedAfter[i - 1] : 0;
    replaced.Note(static_cast<int64_t>(sample.ReplacedAfter[i] - before), static_cast<int64_t>(i + 1));
  }

  const size_t width = columns.Width;
  auto at = [&](LongRole role) {
    const size_t c = columns.Find(role);
    return c < width ? c : kNone;
  };
  shape.Fields = width;
  shape.Origin = at(LongRole::Origin);
  shape.Destination = at(LongRole::Destination);
  shape.OriginLabel = at(LongRole::OriginName);
  shape.DestinationLabel = at(LongRole::DestinationName);
  shape.Key = at(LongRole::DataSet);
  shape.Split = at(LongRole::Split);
  shape.Values = columns.All(LongRole::Value);
  for (const size_t c : shape.Values) shape.Headings.push_back(ValueColumnName(columns, c));
  shape.NameFields = 0;
  for (const size_t c : {shape.Origin, shape.Destination, shape.Key, shape.Split, shape.OriginLabel, shape.DestinationLabel}) {
    if (c != kNone) shape.NameFields = std::max(shape.NameFields, c + 1);
  }
  shape.Lead = std::min({shape.Origin, shape.Destination, shape.Key});
  return true;
}

}  // namespace

ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout, const ReadOptions& options) {
  return ReadLongTableSource(source, store, layout, LongColumnChoice(), options);
}

ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout, const LongColumnChoice& choice,
                               const ReadOptions& options) {
  store = ODStore();
  try {
    // UTF-16 is decoded first; TABs the reader tells from commas itself.
    if (std::optional<ReadResult> remade = ReadRemade(source, TabInput::Keep, [&](const ByteSource& text) {
          return ReadLongTableSource(text, store, layout, choice, options);
        })) {
      return *remade;
    }
    const int threads = ReadThreadCount(options);
    constexpr int kPasses = 3;
    source.BeginPass(0, kPasses);
    CrWatch watch;
    const TextFormat format = DetectTextFormat(source, threads, watch, options.HoldsCr);
    // Read again with CR line ends, once the file is known to hold a CR.
    const auto readAgain = [&] {
      ReadOptions again = options;
      again.HoldsCr = true;
      return ReadLongTableSource(source, store, layout, choice, again);
    };
    Shape shape;
    Header header;
    std::string headerProblem;
    LineTally skipped;       // lines in the file, counted from 1
    ReplacedTally replaced;  // likewise
    LineTally totalLines, wide;
    if (!ReadHeader(source, format, layout, choice, shape, header, skipped, replaced, headerProblem)) {
      if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};
      // Only the first lines were read: the rest may still hold a CR.
      if (format.Watch != nullptr && (watch.Seen.load() || SourceHoldsCr(source, threads))) return readAgain();
      return ReadResult{ReadStatus::Rejected, headerProblem};
    }
    const uint64_t textStart = header.TextStart;
    const size_t valueColumns = shape.ValueColumns();
    LineTally footNotes;  // numbered from 0 after the last data line
    const uint64_t dataEnd = TrailingNotesStart(source, format, shape, textStart, source.Size(), footNotes);

    // Pass 1.
    source.BeginPass(1, kPasses);
    const ChunkSplit split = SplitIntoChunks(options, threads, textStart, dataEnd);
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
    // Pass 1 has read every byte: a CR among them makes the line ends CR ones.
    if (format.Watch != nullptr && watch.Seen.load()) return readAgain();

    // The file's zones and data sets, in order of first appearance; the
    // total words are no zones.
    // With --zone-key code, a zone cell of a code and a name is the code,
    // and the name its label where no name column gives one.
    NameIndex zones, keys;
    std::vector<std::string> labels;
    bool labelled = shape.Labelled();
    for (Chunk& chunk : chunks) {
      const std::vector<std::string>& names = chunk.Zones.Names();
      for (size_t z = 0; z < names.size(); ++z) {
        if (chunk.Totals[z] != 0) {
          chunk.ZoneIds.push_back(0);
          continue;
        }
        std::string_view code, rest;
        const bool split = choice.Key == ZoneKey::Code && SplitCodeForm(names[z], code, rest);
        const uint32_t id = zones.Intern(split ? code : std::string_view(names[z]));
        chunk.ZoneIds.push_back(id);
        const std::string_view label = shape.Labelled() && !chunk.Labels[z].empty() ? std::string_view(chunk.Labels[z]) : rest;
        labelled = labelled || !label.empty();
        if (labelled) {
          if (labels.size() <= id) labels.resize(id + 1);
          if (labels[id].empty()) labels[id] = label;
        }
      }
      for (const std::string& name : chunk.DataSets.Names()) chunk.DataSetIds.push_back(keys.Intern(name));
    }
    const size_t zoneCount = zones.Names().size();
    const size_t dataSetCount = shape.Keyed() ? keys.Names().size() * valueColumns : valueColumns;
    const size_t cells = zoneCount * zoneCount;
    if (!FitsSquareStore(zoneCount, dataSetCount)) return ReadResult{ReadStatus::Rejected, std::string(messages::kTooLarge)};
    // Dense: every data set's block, and the bitmap of claimed cells on top.
    // Sparse: each line can fill a cell of each of its data sets, kept as a
    // column and a value, and pass 2 keeps the lines' entries (a row, a
    // column and the values) and their sorted copy while it lays them out.
    const size_t blocks = dataSetCount / std::max<size_t>(valueColumns, 1);
    const uint64_t rowTotal = zoneCount * dataSetCount;
    uint64_t lines = 0;
    for (const Chunk& chunk : chunks) lines += chunk.LineCount;
    const bool decimals = options.Decimals > 0;
    const uint64_t denseBytes = StoreBytes(rowTotal, rowTotal, cells * dataSetCount + cells * dataSetCount / 32, decimals);
    const uint64_t sparseBytes =
        SparseStoreBytes(rowTotal, rowTotal, lines * valueColumns, decimals) +
        lines * (3 * sizeof(uint32_t) + 2 * valueColumns * sizeof(int64_t)) + (blocks * zoneCount + 1) * sizeof(int64_t);
    const bool sparse =
        options.Form == StoreForm::Sparse ||
        (options.Form == StoreForm::Auto &&
         (SparsePays(lines, cells * blocks) || (denseBytes > MemoryBudgetOf(options) && sparseBytes < denseBytes)));
    if (ReadResult refusal; !NeededWithinBudget(options, zoneCount, dataSetCount, sparse ? sparseBytes : denseBytes, refusal)) {
      return refusal;
    }

    // The store's blocks: every data set the same square over all zones.
    const auto n = static_cast<int32_t>(zoneCount);
    for (size_t d = 0; d < dataSetCount; ++d) {
      DataSetInfo info;
      info.Name = shape.Keyed() ? KeyedName(shape, keys.Names()[d / valueColumns], d % valueColumns) : shape.Headings[d];
      info.RowCount = info.ColCount = n;
      info.CellCount = static_cast<int64_t>(cells);
      info.FlowStart = sparse ? 0 : static_cast<int64_t>(d * cells);
      info.Sparse = sparse ? static_cast<int32_t>(d) : -1;
      info.RowNameStart = info.ColNameStart = static_cast<int32_t>(d * zoneCount);
      store.DataSets.push_back(std::move(info));
      store.RowNames.insert(store.RowNames.end(), zones.Names().begin(), zones.Names().end());
      if (labelled) {
        labels.resize(zoneCount);
        store.RowLabels.insert(store.RowLabels.end(), labels.begin(), labels.end());
      }
    }
    store.ColNames = store.RowNames;
    SizeFlows(store, options, sparse ? 0 : cells * dataSetCount, zoneCount * dataSetCount, threads);

    // Pass 2.
    source.BeginPass(2, kPasses);
    std::vector<std::atomic<uint64_t>> claimed(sparse ? 0 : (cells * std::max<size_t>(dataSetCount, 1) + 63) / 64);
    Target target{store, zoneCount, cells, claimed, threads > 1 && split.Count > 1, store.Decimals > 0, sparse};
    for (Chunk& chunk : chunks) chunk.Tallies.resize(dataSetCount);
    eachChunk(&target);
    if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};

    std::string text, sumText;
    auto pairText = [&](size_t dataSet, uint64_t cell) {
      const uint64_t pair = cell % cells;
      return messages::PairText(store.DataSets[dataSet].Name, zones.Names()[pair / zoneCount], zones.Names()[pair % zoneCount]);
    };
    RepeatSummary repeats;
    if (sparse) {
      VisitFlows(store.Decimals > 0, [&](auto flow) {
        BuildSparseRows<decltype(flow)>(chunks, zoneCount, valueColumns, blocks, threads, store, repeats, sumText, pairText);
      });
    } else {
      // Repeated pairs: each sum taken whole, then checked.
      std::map<uint64_t, std::vector<int64_t>> sums;  // by cell, in store order
      for (const Chunk& chunk : chunks) {
        for (const Repeat& repeat : chunk.Repeats) {
          std::vector<int64_t>& sum = sums[repeat.Cell];
          sum.resize(repeat.Values.size(), 0);
          for (size_t j = 0; j < repeat.Values.size(); ++j) sum[j] += repeat.Values[j];
        }
      }
      repeats.Count.assign(blocks, 0);
      repeats.First.assign(blocks, 0);
      for (const auto& entry : sums) {
        // Named, not bound: a lambda below uses them.
        const uint64_t cell = entry.first;
        const auto& sum = entry.second;
        // A repeat's cell is in the first data set of its line.
        const size_t block = cell / cells / std::max<size_t>(valueColumns, 1);
        if (repeats.Count[block]++ == 0) repeats.First[block] = cell % cells;
        for (size_t j = 0; j < sum.size(); ++j) {
          const size_t at = j * cells + cell;
          const bool fits = VisitFlows(store.Decimals > 0, [&](auto kept) {
            using Flow = decltype(kept);
            Flow& flow = FlowsOf<Flow>(store)[at];
            const int64_t total = flow + sum[j];
            const bool inRange = CellSumInRange<Flow>(total);
            flow = inRange ? static_cast<Flow>(total) : 0;
            return inRange;
          });
          if (!fits) messages::AppendPairSumOutOfRange(sumText, pairText(cell / cells + j, cell));
        }
      }
    }

    // The lines' problems in file order; a long list is cut short.
    std::vector<Problem> problems;
    uint64_t lineBase = header.Line;
    std::string digitGroup;
    // A chunk's lines, numbered within it from 0, as lines of the file.
    auto addLines = [&](LineTally& file, const LineTally& chunk) {
      file.Count += chunk.Count;
      for (const int64_t line : chunk.Lines) file.Lines.push_back(line + static_cast<int64_t>(lineBase) + 1);
    };
    for (Chunk& chunk : chunks) {
      for (CellTally& tally : chunk.Tallies) tally.ShiftLines(static_cast<int64_t>(lineBase));
      for (Problem problem : chunk.Problems) {
        problem.Line += lineBase + 1;
        problems.push_back(problem);
      }
      addLines(skipped, chunk.Skipped);
      addLines(replaced, chunk.Replaced);
      addLines(totalLines, chunk.TotalLines);
      addLines(wide, chunk.Wide);
      if (digitGroup.empty()) digitGroup = chunk.DigitGroup;
      header.Notes = header.Notes || chunk.Notes;
      lineBase += chunk.LineCount;
    }
    addLines(skipped, footNotes);
    header.Notes = header.Notes || footNotes.Count > 0;
    for (size_t k = 0; k < problems.size() && k < kMaxListedProblems; ++k) {
      const Problem& problem = problems[k];
      if (problem.Kind == ProblemKind::MissingZone) {
        messages::AppendLineWithoutZone(text, problem.Line);
      } else {
        messages::AppendPairOutOfRange(text, pairText(problem.Cell / cells + problem.Column, problem.Cell), problem.Line);
      }
    }
    if (problems.size() > kMaxListedProblems) messages::AppendMoreProblems(text, problems.size() - kMaxListedProblems);
    text += sumText;
    if (!text.empty()) {
      ReadResult rejected{ReadStatus::Rejected, text};
      rejected.Details = messages::DetailLongHeader(static_cast<int64_t>(header.Line), header.Text);
      return rejected;
    }
    SplitIntraFlows(store);
    // A data set that came out a quarter non-zero or more goes dense when
    // the dense blocks fit the budget beside the rest.
    if (sparse && options.Form == StoreForm::Auto) {
      std::vector<bool> keepSparse(dataSetCount, true);
      uint64_t denseCells = 0, sparseCells = 0;
      for (size_t d = 0; d < dataSetCount; ++d) {
        const size_t kept = KeptCells(store, store.DataSets[d]);
        keepSparse[d] = SparsePays(kept, cells);
        (keepSparse[d] ? sparseCells : denseCells) += keepSparse[d] ? kept : cells;
      }
      if (denseCells > 0 && StoreBytes(rowTotal, rowTotal, denseCells, decimals) +
                                    SparseStoreBytes(rowTotal, rowTotal, sparseCells, decimals) <=
                                MemoryBudgetOf(options)) {
        SetStoreForms(store, keepSparse);
      }
    }

    // Notices: how the columns were read when a guess left one unused or
    // went by position; the bytes that did not decode, the lines left out
    // and the lines wider than the header, which belong to no data set (a
    // line of the columns layout holds every data set's value, and one of
    // the stacked layout lacks the name of its own); a text column whose
    // values seem to split the lines; then data set by data set: its
    // cells, its repeated pairs, its names.
    ReadResult result{ReadStatus::Accepted, std::string()};
    const LongColumns& columns = header.Columns;
    const bool unnamedValue = std::any_of(shape.Values.begin(), shape.Values.end(),
                                          [&](size_t c) { return columns.Headings[c].empty(); });
    if (columns.Positional || !columns.LeftUnused.empty() || unnamedValue) {
      Notice& notice = result.Notices.emplace_back();
      notice.Kind = NoticeKind::LongColumns;
      notice.Text = LongColumnsUsage(columns);
    }
    replaced.AppendNotice(NoticeFile::OD, result.Notices);
    const size_t skippedAt = result.Notices.size();
    skipped.AppendNotice(NoticeKind::SkippedLine, NoticeFile::OD, result.Notices);
    if (header.Notes && result.Notices.size() > skippedAt) result.Notices.back().Text = messages::kSkippedNotes;
    totalLines.AppendNotice(NoticeKind::TotalLine, NoticeFile::OD, result.Notices);
    const size_t wideAt = result.Notices.size();
    wide.AppendNotice(NoticeKind::WideLine, NoticeFile::OD, result.Notices);
    if (result.Notices.size() > wideAt && !digitGroup.empty()) result.Notices.back().Suggestion = "\"" + digitGroup + "\"";
    if (repeats.Any() && shape.Split == kNone && !columns.Dimensions.empty()) {
      Notice& notice = result.Notices.emplace_back();
      notice.Kind = NoticeKind::LongDimension;
      notice.Column = columns.Headings[columns.Dimensions.front()];
    }
    TextDecoder decoder(format.Encoding);
    for (size_t d = 0; d < dataSetCount; ++d) {
      CellTally tally;
      for (Chunk& chunk : chunks) tally.Append(std::move(chunk.Tallies[d]));
      const std::string& name = store.DataSets[d].Name;
      AppendTallyNotices(tally, store, d, [&](const CellTally::Place& place) {
        NoticePlace p;
        p.Row = zones.Names()[static_cast<size_t>(place.Row)];
        p.Column = zones.Names()[static_cast<size_t>(place.Column)];
        p.Text = place.Decoded ? place.Text : std::string(decoder.Text(place.Text));
        p.Line = place.Line;
        return p;
      }, result.Notices);
      // The repeated pairs of this data set's lines, in store order.
      const int64_t repeated = repeats.Count[d / valueColumns];
      const uint64_t firstPair = repeats.First[d / valueColumns];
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
  return ReadLongTableFile(path, store, layout, LongColumnChoice(), options);
}

ReadResult ReadLongTableFile(const std::string& path, ODStore& store, LongLayout layout, const LongColumnChoice& choice,
                             const ReadOptions& options) {
  return ReadFromFile(path, store, [&](const ByteSource& source, ODStore& target) {
    return ReadLongTableSource(source, target, layout, choice, options);
  });
}

std::string PreviewHead(const ByteSource& source) {
  constexpr uint64_t kHeadBytes = uint64_t{4} << 20;
  std::string head(static_cast<size_t>(std::min(source.Size(), kHeadBytes)), '\0');
  head.resize(source.ReadAt(0, head.data(), head.size()));
  if (head.size() < source.Size()) {
    const bool utf16 = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
    if (utf16) {
      head.resize(head.size() & ~size_t{1});
    } else if (const size_t end = head.rfind('\n'); end != std::string::npos) {
      head.resize(end + 1);
    }
  }
  return head;
}

LongPreview PreviewLongTable(const std::string& head, LongLayout layout, const LongColumnChoice& choice) {
  LongPreview preview;
  const MemoryByteSource bytes(head);
  std::string remade;
  const bool isRemade = RemakeText(bytes, TabInput::Keep, remade) == TextRemake::Remade;
  const MemoryByteSource remadeBytes(remade);
  const ByteSource& text = isRemade ? static_cast<const ByteSource&>(remadeBytes) : bytes;
  preview.Sample = ReadHeaderSample(text, DetectTextFormat(text), choice);
  preview.Found = FindLongColumns(preview.Sample, layout, choice, preview.Columns, preview.Message);
  if (!preview.Found || preview.Sample.Ends.empty()) return preview;
  // The sample's lines read as the whole file would be.
  const MemoryByteSource lines(std::string_view(isRemade ? remade : head).substr(0, preview.Sample.Ends.back()));
  ODStore store;
  const ReadResult read = ReadLongTableSource(lines, store, layout, choice);
  if (!read.Ok()) {
    preview.Message = read.Message;
    return preview;
  }
  preview.DataSets = store.DataSetCount();
  preview.Zones = store.DataSets.empty() ? 0 : store.DataSets.front().RowCount;
  return preview;
}

}  // namespace corvane
