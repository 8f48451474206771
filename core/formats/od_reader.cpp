#include "core/formats/od_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "core/formats/read_file.h"
#include "core/formats/remade_input.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/notices/read_details.h"
#include "core/platform/parallel.h"
#include "core/platform/platform.h"
#include "core/text/byte_search.h"
#include "core/text/cell_number.h"
#include "core/text/decimal_text.h"
#include "core/text/line_reader.h"
#include "core/text/split_fields.h"

namespace corvane {
namespace {

// The read runs in three passes over the bytes, each split across threads
// by byte ranges:
//   0. the encoding and the line end (DetectTextFormat);
//   A. which lines are separators, in chunks of whole lines; the runs of
//      non-separator lines found in the chunks, joined in file order, are
//      the data sets (a run's first line is its header);
//   B. with every block's place in the store known, the data lines of each
//      chunk's share of a data set, straight into the store.
// Nothing a thread finds depends on another thread's work, and everything
// that has an order (data sets, names, out-of-range lines) is put together
// in file order afterwards, so any split gives the one-thread result.

constexpr uint64_t kMinChunk = uint64_t{256} << 10;

// What one thread keeps between lines.
struct LineScratch {
  explicit LineScratch(TextEncoding encoding) : Decoder(encoding) {}
  TextDecoder Decoder;
  std::vector<std::string_view> Fields;

  // The UTF-8 form of `bytes`; valid until the next call.
  std::string_view Text(std::string_view bytes) { return Decoder.Text(bytes); }
};

// Whether the line, given as its bytes, is a separator: its first field as
// SplitFieldViews gives it is empty. Without a quote before the first comma
// that field is the bytes up to it, trimmed, and a byte other than a space
// never decodes to a space; only a quoted first field needs the decoded text
// (the rule about the character before the comma counts characters).
bool IsSeparator(std::string_view bytes, LineScratch& scratch) {
  const size_t stop = bytes.find_first_of(",\"");
  if (stop == std::string_view::npos || bytes[stop] == ',') {
    return TrimSpaces(bytes.substr(0, stop == std::string_view::npos ? bytes.size() : stop)).empty();
  }
  return FirstField(scratch.Text(bytes)).empty();
}

// A run of consecutive non-separator lines within one chunk.
struct LineRun {
  uint64_t Begin = 0;       // offset of its first line
  uint64_t SecondLine = 0;  // offset just after its first line
  uint64_t End = 0;         // offset just after its last line
  int64_t Lines = 0;
  int64_t FirstLine = 0;    // how many lines of the chunk stand before it
};

// The lines that start in one chunk of the text.
struct ChunkPlan {
  uint64_t Start = 0;  // offset of its first line
  std::vector<LineRun> Runs;
  int64_t Lines = 0;  // every line that starts in it, separators included
  bool AnyLine = false;
  bool EndsInRun = false;  // its last line is not a separator
};

// Pass A on the lines that start in [begin, limit).
ChunkPlan PlanChunk(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t limit, LineScratch& scratch) {
  ChunkPlan chunk;
  chunk.Start = LineStartAtOrAfter(source, format, begin);
  if (chunk.Start >= limit) return chunk;
  const size_t blockSize = static_cast<size_t>(std::min<uint64_t>(LineReader::kDefaultBlockSize, limit - chunk.Start + 4096));
  LineReader reader(source, format, chunk.Start, source.Size(), blockSize);
  LineRun* run = nullptr;
  std::string_view line;
  while (reader.Position() < limit && reader.NextRaw(line)) {
    chunk.AnyLine = true;
    ++chunk.Lines;
    if (IsSeparator(line, scratch)) {
      run = nullptr;
      continue;
    }
    if (run == nullptr) {
      run = &chunk.Runs.emplace_back();
      run->Begin = reader.LineOffset();
      run->SecondLine = reader.Position();
      run->FirstLine = chunk.Lines - 1;
    }
    ++run->Lines;
    run->End = reader.Position();
  }
  chunk.EndsInRun = run != nullptr;
  return chunk;
}

// One data set as found by pass A.
struct DataSetPlan {
  DataSetInfo Info;
  std::vector<std::string> ColNames;
  std::string IntraHeading;  // the own-zone column's heading, when it has one
  int64_t HeaderLine = 0;    // from 1; its data lines follow it directly
  ReplacedTally HeaderReplaced;
};

// A chunk's share of one data set's data lines.
struct Piece {
  size_t DataSet = 0;
  int32_t FirstRow = 0;
  int32_t Rows = 0;
  uint64_t Begin = 0;
  uint64_t End = 0;
  std::vector<int32_t> RangeRows;  // rows (of the data set) with a cell out of range
  // In the decimals mode, the sizes of the values its rows within range
  // keep once the own-zone flows are split off, as AddValueSizes adds them.
  int64_t Sizes = 0;
  CellTally Tally;
  ReplacedTally Replaced;
  LineTally Wide;  // lines with a cell past the header's columns, which are not read
};

struct FilePlan {
  std::vector<DataSetPlan> DataSets;
  std::vector<Piece> Pieces;  // in file order
  bool TooLarge = false;
};

// Reads a header line into a new plan. `fields` holds its split.
// Each header decides its own data set's layout, whatever the data sets
// before it had.
DataSetPlan StartDataSet(std::vector<std::string_view>& fields, int32_t count) {
  DataSetPlan plan;
  plan.Info.Name = std::string(fields[0]);
  int32_t n = count;
  while (n > 0 && fields[static_cast<size_t>(n - 1)].empty()) --n;
  // A header of the name alone has no column, so no own-zone column either.
  // The fields that name no column: the data set's name, and with an
  // own-zone column also the empty cell before its heading and the heading.
  int32_t nonColumnFields = 1;
  if (n >= 2 && fields[static_cast<size_t>(n - 2)].empty()) {
    nonColumnFields = 3;
    plan.Info.HasIntraColumn = true;
    plan.IntraHeading = std::string(fields[static_cast<size_t>(n - 1)]);
  }
  const int32_t cols = n - nonColumnFields > 0 ? n - nonColumnFields : 0;
  plan.ColNames.reserve(static_cast<size_t>(cols));
  for (int32_t i = 1; i <= cols; ++i) plan.ColNames.emplace_back(fields[static_cast<size_t>(i)]);
  plan.Info.ColCount = cols;
  return plan;
}

// Joins the chunks' runs in file order into data sets and pieces. A run
// that starts its chunk continues the data set the chunk before left open.
FilePlan JoinChunks(const ByteSource& source, const TextFormat& format, std::vector<ChunkPlan>& chunks, LineScratch& scratch) {
  FilePlan file;
  int64_t rowTotal = 0, colTotal = 0;
  bool open = false;
  int64_t lineBase = 0;  // lines before the chunk
  std::string_view line;
  for (ChunkPlan& chunk : chunks) {
    for (size_t k = 0; k < chunk.Runs.size(); ++k) {
      const LineRun& run = chunk.Runs[k];
      Piece piece;
      piece.End = run.End;
      int64_t rows = run.Lines;
      if (k == 0 && open && run.Begin == chunk.Start) {
        piece.Begin = run.Begin;
      } else {
        LineReader header(source, format, run.Begin, run.SecondLine, static_cast<size_t>(run.SecondLine - run.Begin));
        if (!header.NextRaw(line)) line = std::string_view();
        const uint64_t replacedBefore = scratch.Decoder.Replacements();
        const int32_t count = SplitFieldViews(scratch.Text(line), scratch.Fields);
        file.DataSets.push_back(StartDataSet(scratch.Fields, count));
        file.DataSets.back().HeaderLine = lineBase + run.FirstLine + 1;
        file.DataSets.back().HeaderReplaced.Note(static_cast<int64_t>(scratch.Decoder.Replacements() - replacedBefore),
                                                 file.DataSets.back().HeaderLine);
        colTotal += file.DataSets.back().Info.ColCount;
        piece.Begin = run.SecondLine;
        --rows;
      }
      DataSetPlan& plan = file.DataSets.back();
      rowTotal += rows;
      if (!FitsStore(static_cast<uint64_t>(rowTotal), static_cast<uint64_t>(colTotal))) {
        file.TooLarge = true;
        return file;
      }
      piece.DataSet = file.DataSets.size() - 1;
      piece.FirstRow = plan.Info.RowCount;
      piece.Rows = static_cast<int32_t>(rows);
      plan.Info.RowCount += piece.Rows;
      if (piece.Rows > 0) file.Pieces.push_back(std::move(piece));
    }
    if (chunk.AnyLine) open = chunk.EndsInRun;
    lineBase += chunk.Lines;
    chunk.Runs = std::vector<LineRun>();
  }
  return file;
}

// A data line without any quote, read straight from its bytes: the
// trimmed first field, the flows into `cells` and, when `intraOn`, the
// last field's number. Commas, spaces and the characters of numbers are
// bytes below 0x40, which no Windows-31J character contains and no
// non-ASCII character decodes to, so fields and numbers are those of the
// decoded text. Cells that need the general number reading are noted in
// `tally` as row `row`. Gives false, perhaps after writing some cells and
// notes, when the line holds a quote; the general way then writes them all
// again; Wide when a field past the columns (short of the own-zone cell,
// when `intraOn`) holds anything.
// Whether the bytes from `p` to `end`, fields past a line's columns, hold
// anything but the commas and spaces of empty fields. Out of line: only a
// line wider than its header asks.
[[gnu::noinline]] bool HoldsACell(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p != ',' && *p != ' ') return true;
  }
  return false;
}
// The same of a split line's fields from `first` up to `end`.
[[gnu::noinline]] bool HoldsACell(const std::vector<std::string_view>& fields, int32_t first, int32_t end) {
  for (int32_t k = first; k < end; ++k) {
    if (!fields[static_cast<size_t>(k)].empty()) return true;
  }
  return false;
}
[[gnu::noinline]] void NoteLine(LineTally& lines, int64_t line) { lines.Note(1, line); }

// Notes the flow cells of a plain line, from field 1 at `p`, that the
// general reading found unusual. Out of line and only for such a line, so
// that the loop over the plain cells stays as tight as without notices.
template <typename Flow>
[[gnu::noinline]] void NoteFlowCells(const char* p, const char* end, int32_t cols, CellTally& tally, int32_t row) {
  for (int32_t j = 0; j < cols; ++j) {
    const auto* comma = FindByte(p, ',', static_cast<size_t>(end - p));
    const char* q = comma != nullptr ? comma : end;
    const std::string_view text(p, static_cast<size_t>(q - p));
    tally.Note(ParseCellAs<Flow>(text), row, j, text);
    if (q == end) return;
    p = q + 1;
  }
}

// Quoted: the line is not for the plain reading (a quote, or bytes that are
// not its text), and the general reading takes it.
enum class PlainLine : uint8_t { Quoted, Read, Wide };

// Whether a cell's bytes hold a byte that starts a UTF-8 number form (－,
// −, ▲, …, the full-width space). The number forms are matched on bytes in
// either encoding, so in a Windows-31J file such a cell is read from its
// decoded text, where those bytes are what they are there (a kanji and the
// next character, or no character at all).
bool MayHoldUtf8Form(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0xE2 || b == 0xE3 || b == 0xEF) return true;
  }
  return false;
}

template <typename Flow>
[[gnu::noinline]] PlainLine ReadPlainLine(std::string_view line, int32_t cols, bool intraOn, bool windows31J, Flow* cells,
                                         std::string_view& name, Flow& intra, bool& inRange, CellTally& tally, int32_t row) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const auto* comma = FindByte(p, ',', line.size());
  const char* nameEnd = comma != nullptr ? comma : end;
  if (FindByte(p, '"', static_cast<size_t>(nameEnd - p)) != nullptr) return PlainLine::Quoted;
  name = TrimSpaces(std::string_view(p, static_cast<size_t>(nameEnd - p)));
  inRange = true;
  if (comma == nullptr) {
    // The line of the name alone: the name is also its last field.
    if (intraOn) {
      if (windows31J && MayHoldUtf8Form(name)) return PlainLine::Quoted;
      const CellNumber value = ParseCellAs<Flow>(name);
      tally.Note(value, row, kIntraColumn, name);
      intra = StoredValue<Flow>(value);
      inRange = value.InRange;
    }
    return PlainLine::Read;
  }
  p = comma + 1;  // the start of field 1
  const char* const firstField = p;
  const char* lastField = p;
  bool atEnd = false;    // the field just read was the line's last
  bool unusual = false;  // a cell for the tally
  for (int32_t j = 0; j < cols; ++j) {
    // Most cells of a large table: one digit and its comma.
    if (end - p >= 2 && static_cast<unsigned>(p[0] - '0') < 10 && p[1] == ',') {
      cells[j] = WholeAs<Flow>(static_cast<uint32_t>(p[0] - '0'));
      p += 2;
      continue;
    }
    lastField = p;
    // The common cell: up to nine digits, then the comma or the line end.
    uint32_t value = 0;
    const char* q = ReadShortDigits(p, end, value);
    if (q > p && (q == end || *q == ',')) {
      cells[j] = WholeAs<Flow>(value);
    } else {
      while (q < end && *q != ',') {
        if (*q == '"') return PlainLine::Quoted;
        ++q;
      }
      const std::string_view cell(p, static_cast<size_t>(q - p));
      if (windows31J && MayHoldUtf8Form(cell)) return PlainLine::Quoted;
      const CellNumber number = ParseCellAs<Flow>(cell);
      unusual = unusual || number.Shape != CellShape::Number || number.Rounded;
      cells[j] = StoredValue<Flow>(number);
      inRange = inRange && number.InRange;
    }
    if (q == end) {
      atEnd = true;
      break;
    }
    p = q + 1;
  }
  if (unusual) NoteFlowCells<Flow>(firstField, end, cols, tally, row);
  if (!intraOn) return !atEnd && p < end && HoldsACell(p, end) ? PlainLine::Wide : PlainLine::Read;
  bool wide = false;
  if (!atEnd) {
    // Fields past the columns: only the last one counts.
    const auto rest = static_cast<size_t>(end - p);
    if (FindByte(p, '"', rest) != nullptr) return PlainLine::Quoted;
    const size_t lastComma = std::string_view(p, rest).rfind(',');
    lastField = lastComma != std::string_view::npos ? p + lastComma + 1 : p;
    wide = lastComma != std::string_view::npos && lastComma > 0 && HoldsACell(p, p + lastComma);
  }
  const std::string_view text(lastField, static_cast<size_t>(end - lastField));
  if (windows31J && MayHoldUtf8Form(text)) return PlainLine::Quoted;
  const CellNumber value = ParseCellAs<Flow>(text);
  tally.Note(value, row, kIntraColumn, text);
  intra = StoredValue<Flow>(value);
  inRange = inRange && value.InRange;
  return wide ? PlainLine::Wide : PlainLine::Read;
}

// Adds the sizes of a row's values in millionths to `total` while the row
// is at hand, so that the limit on a data set's sums costs no pass over the
// store: its `cols` cells but the one at `diagonal` (the own-zone column's
// row, -1 for none), which the split drops, and its own-zone flow `intra`.
// Out of line, so that the loop over the cells keeps its registers.
[[gnu::noinline]] void AddRowSizes(const int64_t* cells, int32_t cols, int32_t diagonal, int64_t intra, int64_t& total) {
  if (diagonal < 0 || diagonal >= cols) {
    AddValueSizes(cells, static_cast<size_t>(cols), total);
    return;
  }
  AddValueSizes(cells, static_cast<size_t>(diagonal), total);
  AddValueSizes(cells + diagonal + 1, static_cast<size_t>(cols - diagonal - 1), total);
  AddValueSizes(&intra, 1, total);
}

// Pass B on one piece: its data lines into the store.
template <typename Flow>
void ReadPiece(const ByteSource& source, const TextFormat& format, const DataSetPlan& plan, Piece& piece, ODStore& store,
               LineScratch& scratch) {
  const DataSetInfo& info = plan.Info;
  const size_t blockSize = static_cast<size_t>(std::min<uint64_t>(LineReader::kDefaultBlockSize, piece.End - piece.Begin));
  LineReader reader(source, format, piece.Begin, piece.End, blockSize);
  std::string_view line;
  const int32_t cols = info.ColCount;
  // The plain reading takes a line's bytes as they stand, which are its text
  // but in a UTF-8 file with invalid bytes: there they could pass for
  // Windows-31J number forms (82 54 for ５), so its lines are decoded first.
  const bool bytesAreText = format.Encoding != TextEncoding::Utf8WithErrors;
  const bool windows31J = format.Encoding == TextEncoding::Windows31J;
  for (int32_t r = 0; r < piece.Rows && reader.NextRaw(line); ++r) {
    const int32_t row = piece.FirstRow + r;
    const size_t rowIndex = static_cast<size_t>(info.RowNameStart + row);
    Flow* cells = FlowsOf<Flow>(store).data() + CellIndex(info, row, 0);
    std::string_view name;
    Flow intra = 0;
    bool inRange = true;
    const bool intraOn = info.HasIntraColumn;
    const CellTally::Mark mark = piece.Tally.Save();
    const uint64_t replacedBefore = scratch.Decoder.Replacements();
    const PlainLine plain =
        bytesAreText ? ReadPlainLine(line, cols, intraOn, windows31J, cells, name, intra, inRange, piece.Tally, row)
                     : PlainLine::Quoted;
    bool surplus = plain == PlainLine::Wide;
    if (plain != PlainLine::Quoted) {
      store.RowNames[rowIndex].assign(scratch.Text(name));
      if (intraOn) IntraFlowsOf<Flow>(store)[rowIndex] = intra;
    } else {
      piece.Tally.Restore(mark);
      std::vector<std::string_view>& fields = scratch.Fields;
      const int32_t m = SplitFieldViews(scratch.Text(line), fields);
      store.RowNames[rowIndex].assign(fields[0]);
      inRange = true;
      if (intraOn) {
        // The last cell, whatever it holds; a line of the name alone gives it.
        const std::string_view text = fields[static_cast<size_t>(m > 0 ? m - 1 : 0)];
        const CellNumber value = ParseCellAs<Flow>(text);
        piece.Tally.Note(value, row, kIntraColumn, text, true);
        IntraFlowsOf<Flow>(store)[rowIndex] = StoredValue<Flow>(value);
        inRange = value.InRange;
      }
      surplus = m > cols + 1 && HoldsACell(fields, cols + 1, intraOn ? m - 1 : m);
      const int32_t supplied = MinOf(cols, m - 1);
      for (int32_t j = 1; j <= supplied; ++j) {
        const std::string_view text = fields[static_cast<size_t>(j)];
        const CellNumber value = ParseCellAs<Flow>(text);
        piece.Tally.Note(value, row, j - 1, text, true);
        cells[j - 1] = StoredValue<Flow>(value);
        inRange = inRange && value.InRange;
      }
    }
    if (!inRange) {
      piece.RangeRows.push_back(row);
    } else if constexpr (sizeof(Flow) == sizeof(int64_t)) {
      AddRowSizes(cells, cols, intraOn ? row : -1, intraOn ? IntraFlowsOf<Flow>(store)[rowIndex] : 0, piece.Sizes);
    }
    piece.Replaced.Note(static_cast<int64_t>(scratch.Decoder.Replacements() - replacedBefore), plan.HeaderLine + 1 + row);
    if (surplus) NoteLine(piece.Wide, plan.HeaderLine + 1 + row);
  }
}

void EmptyStore(ODStore& store) { store = ODStore(); }

// The first data set whose pieces' sizes add up past kMaxDataSetMicros.
std::optional<size_t> DataSetBeyondSums(const FilePlan& file) {
  std::vector<int64_t> sizes(file.DataSets.size(), 0);
  for (const Piece& piece : file.Pieces) {
    int64_t& total = sizes[piece.DataSet];
    if (total <= kMaxDataSetMicros) total += std::min(piece.Sizes, kMaxDataSetMicros + 1);
  }
  for (size_t d = 0; d < sizes.size(); ++d) {
    if (sizes[d] > kMaxDataSetMicros) return d;
  }
  return std::nullopt;
}

// The notices of an accepted read, in file order: bytes that did not
// decode, then each data set's cells and names.
std::vector<Notice> CollectNotices(FilePlan& file, const ODStore& store, TextEncoding encoding, int threads) {
  std::vector<Notice> notices;
  ReplacedTally replaced;
  LineTally wide;
  std::vector<CellTally> tallies(file.DataSets.size());
  for (const DataSetPlan& plan : file.DataSets) replaced.Append(plan.HeaderReplaced);
  for (Piece& piece : file.Pieces) {
    replaced.Append(piece.Replaced);
    wide.Append(piece.Wide);
    tallies[piece.DataSet].Append(std::move(piece.Tally));
  }
  replaced.AppendNotice(NoticeFile::OD, notices);
  wide.AppendNotice(NoticeKind::WideLine, NoticeFile::OD, notices);
  // The names of every data set are looked at, one data set per task.
  std::vector<std::vector<Notice>> nameNotices(file.DataSets.size());
  RunTasks(threads, nameNotices.size(), [&](size_t, size_t d) { AppendNameNotices(store, d, nameNotices[d]); });
  TextDecoder decoder(encoding);
  for (size_t d = 0; d < file.DataSets.size(); ++d) {
    const DataSetPlan& plan = file.DataSets[d];
    const CellTally& tally = tallies[d];
    const DataSetInfo& info = plan.Info;  // its name has moved into the store; the starts stay
    if (info.HasIntraColumn && !IsOwnZoneHeading(plan.IntraHeading)) {
      Notice& notice = notices.emplace_back();
      notice.Kind = NoticeKind::IntraHeading;
      notice.DataSet = store.DataSets[d].Name;
      notice.Column = plan.IntraHeading;
      notice.Text = plan.IntraHeading;
    }
    AppendTallyNotices(tally, store, d, [&](const CellTally::Place& place) {
      NoticePlace p;
      p.Row = store.RowNames[static_cast<size_t>(info.RowNameStart + place.Row)];
      p.Column = place.Column == kIntraColumn ? plan.IntraHeading
                                              : store.ColNames[static_cast<size_t>(info.ColNameStart + place.Column)];
      p.Text = place.Decoded ? place.Text : std::string(decoder.Text(place.Text));
      return p;
    }, notices);
    std::move(nameNotices[d].begin(), nameNotices[d].end(), std::back_inserter(notices));
  }
  return notices;
}

}  // namespace

ChunkSplit SplitIntoChunks(const ReadOptions& options, int threads, uint64_t start, uint64_t end) {
  ChunkSplit split;
  split.Start = std::min(start, end);
  split.End = end;
  const uint64_t textBytes = end - split.Start;
  uint64_t chunkBytes = options.ChunkBytes;
  if (chunkBytes == 0) {
    chunkBytes = threads == 1 ? textBytes : std::max(kMinChunk, textBytes / (static_cast<uint64_t>(threads) * 8));
  }
  split.Bytes = std::max<uint64_t>(chunkBytes, 1);
  split.Count = static_cast<size_t>(std::max<uint64_t>(1, (textBytes + split.Bytes - 1) / split.Bytes));
  return split;
}

StoreForm StoreFormOf(const ReadOptions& options) {
  if (options.Form != StoreForm::Auto) return options.Form;
  const char* text = std::getenv("CORVANE_STORE");
  if (text == nullptr) return StoreForm::Auto;
  const std::string_view form(text);
  return form == "dense" ? StoreForm::Dense : form == "sparse" ? StoreForm::Sparse : StoreForm::Auto;
}

uint64_t MemoryBudgetOf(const ReadOptions& options) {
  if (options.MemoryBudget > 0) return options.MemoryBudget;
  const uint64_t physical = platform::PhysicalMemoryBytes();
  return physical > 0 ? physical / 2 : std::numeric_limits<uint64_t>::max();
}

bool WithinMemoryBudget(const ReadOptions& options, uint64_t zones, uint64_t dataSets, uint64_t rows, uint64_t cols,
                        uint64_t cells, ReadResult& refusal) {
  return NeededWithinBudget(options, zones, dataSets, StoreBytes(rows, cols, cells, options.Decimals > 0), refusal);
}

bool NeededWithinBudget(const ReadOptions& options, uint64_t zones, uint64_t dataSets, uint64_t needed,
                        ReadResult& refusal) {
  const uint64_t budget = MemoryBudgetOf(options);
  if (needed <= budget) return true;
  refusal = ReadResult{ReadStatus::Rejected, messages::OverMemoryBudget(zones, dataSets, needed, budget, options.Decimals > 0)};
  refusal.OverMemoryBudget = true;
  return false;
}

int ReadThreadCount(const ReadOptions& options) {
  return options.Threads > 0 ? std::min(options.Threads, kMaxThreads) : DefaultThreadCount();
}

ReadResult ReadODSource(const ByteSource& source, ODStore& store, const ReadOptions& options) {
  EmptyStore(store);
  try {
    if (std::optional<ReadResult> remade = ReadRemade(source, TabInput::ToCommas, [&](const ByteSource& text) {
          return ReadODSource(text, store, options);
        })) {
      return *remade;
    }
    const int threads = ReadThreadCount(options);
    constexpr int kPasses = 3;
    source.BeginPass(0, kPasses);
    CrWatch watch;
    const TextFormat format = DetectTextFormat(source, threads, watch, options.HoldsCr);

    // Pass A.
    source.BeginPass(1, kPasses);
    const ChunkSplit split = SplitIntoChunks(options, threads, format.TextStart, source.Size());
    std::vector<ChunkPlan> chunks(split.Count);
    std::vector<LineScratch> scratch;
    scratch.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) scratch.emplace_back(format.Encoding);
    RunTasks(threads, split.Count, [&](size_t worker, size_t i) {
      chunks[i] = PlanChunk(source, format, split.Begin(i), split.Limit(i), scratch[worker]);
    });
    // Pass A has read every byte: a CR among them makes the line ends CR ones.
    if (format.Watch != nullptr && watch.Seen.load() && !source.ReadError()) {
      ReadOptions again = options;
      again.HoldsCr = true;
      return ReadODSource(source, store, again);
    }
    FilePlan file = JoinChunks(source, format, chunks, scratch[0]);
    if (file.TooLarge) return ReadResult{ReadStatus::Rejected, std::string(messages::kTooLarge)};

    // Lay the blocks out and size the arrays once, if the budget allows.
    int64_t flowTotal = 0;
    int32_t rowTotal = 0, colTotal = 0, widest = 0;
    for (DataSetPlan& plan : file.DataSets) {
      DataSetInfo& info = plan.Info;
      info.CellCount = int64_t{info.RowCount} * info.ColCount;
      info.FlowStart = flowTotal;
      info.RowNameStart = rowTotal;
      info.ColNameStart = colTotal;
      flowTotal += info.CellCount;
      rowTotal += info.RowCount;
      colTotal += info.ColCount;
      widest = std::max({widest, info.RowCount, info.ColCount});
    }
    // Pass A ran into a read error (or was stopped): its plan is not the file's.
    if (source.ReadError()) return ReadResult{ReadStatus::Unreadable, std::string()};
    if (ReadResult refusal; !WithinMemoryBudget(options, static_cast<uint64_t>(widest), file.DataSets.size(),
                                                static_cast<uint64_t>(rowTotal), static_cast<uint64_t>(colTotal),
                                                static_cast<uint64_t>(flowTotal), refusal)) {
      return refusal;
    }
    SizeFlows(store, options, static_cast<size_t>(flowTotal), static_cast<size_t>(rowTotal), threads);
    store.RowNames.resize(static_cast<size_t>(rowTotal));

    // Pass B. Every piece writes its own rows and cells only.
    source.BeginPass(2, kPasses);
    VisitFlows(store.Decimals > 0, [&](auto flow) {
      RunTasks(threads, file.Pieces.size(), [&](size_t worker, size_t i) {
        Piece& piece = file.Pieces[i];
        ReadPiece<decltype(flow)>(source, format, file.DataSets[piece.DataSet], piece, store, scratch[worker]);
      });
    });

    std::string rangeText;
    for (const Piece& piece : file.Pieces) {
      const DataSetInfo& info = file.DataSets[piece.DataSet].Info;
      for (int32_t row : piece.RangeRows) {
        messages::AppendOutOfRange(rangeText, info.Name, store.RowNames[static_cast<size_t>(info.RowNameStart + row)]);
      }
    }
    store.ColNames.reserve(static_cast<size_t>(colTotal));
    store.DataSets.reserve(file.DataSets.size());
    for (DataSetPlan& plan : file.DataSets) {
      for (std::string& name : plan.ColNames) store.ColNames.push_back(std::move(name));
      store.DataSets.push_back(std::move(plan.Info));
    }

    // Lines cut short by a read error would give a store that is no file's.
    if (source.ReadError()) {
      EmptyStore(store);
      return ReadResult{ReadStatus::Unreadable, std::string()};
    }

    // Closing steps: out-of-range cells first, then the matrix checks.
    ReadResult result{ReadStatus::Accepted, rangeText};
    if (CheckODMatrix(store, result.Message) && rangeText.empty()) SplitIntraFlows(store);
    if (result.Message.empty()) {
      if (store.Decimals > 0) {
        if (const std::optional<size_t> beyond = DataSetBeyondSums(file)) {
          result = ReadResult{ReadStatus::Rejected, messages::DataSetSumsTooLarge(store.DataSets[*beyond].Name)};
          EmptyStore(store);
          return result;
        }
      }
      result.Notices = CollectNotices(file, store, format.Encoding, threads);
      return result;
    }
    result.Status = ReadStatus::Rejected;
    const ShapeHints hints = LookAtShape(source, format, store);
    result.Details = DescribeMatrixProblems(store) + hints.Lines;
    result.LooksLikeLongTable = hints.LongTable;
    return result;
  } catch (const std::bad_alloc&) {
    EmptyStore(store);
    return ReadResult{ReadStatus::Rejected, std::string(messages::kReadOutOfMemory)};
  }
}

ReadResult ReadODSource(const ByteSource& source, ODStore& store) { return ReadODSource(source, store, ReadOptions()); }

ReadResult ReadODFile(const std::string& path, ODStore& store) { return ReadODFile(path, store, ReadOptions()); }

ReadResult ReadODFile(const std::string& path, ODStore& store, const ReadOptions& options) {
  return ReadFromFile(path, store, [&](const ByteSource& source, ODStore& target) {
    return ReadODSource(source, target, options);
  });
}

bool CheckODMatrix(const ODStore& store, std::string& text) {
  std::string problems;
  for (const DataSetInfo& info : store.DataSets) {
    if (info.RowCount != info.ColCount) messages::AppendZoneCountsDiffer(problems, info.Name);
    const int32_t common = MinOf(info.RowCount, info.ColCount);
    for (int32_t j = 0; j < common; ++j) {
      if (store.ColNames[static_cast<size_t>(info.ColNameStart + j)] != store.RowNames[static_cast<size_t>(info.RowNameStart + j)]) {
        messages::AppendZoneNamesOutOfStep(problems, info.Name);
      }
    }
  }
  if (problems.empty()) return true;
  text += problems;
  return false;
}

void SplitIntraFlows(ODStore& store) {
  VisitFlows(store.Decimals > 0, [&](auto flow) {
    using Flow = decltype(flow);
    auto& flows = FlowsOf<Flow>(store);
    std::vector<Flow>& intra = IntraFlowsOf<Flow>(store);
    for (const DataSetInfo& info : store.DataSets) {
      // A sparse data set keeps no diagonal: its readers put those cells
      // among the own-zone flows.
      if (info.Sparse >= 0) continue;
      for (int32_t j = 0; j < info.RowCount; ++j) {
        const size_t c = CellIndex(info, j, j);
        if (!info.HasIntraColumn) intra[static_cast<size_t>(info.RowNameStart + j)] = flows[c];
        flows[c] = 0;
      }
    }
  });
}

void AddValueSizes(const int64_t* values, size_t count, int64_t& total) {
  constexpr size_t kBlock = 1024;
  for (size_t start = 0; start < count && total <= kMaxDataSetMicros; start += kBlock) {
    const size_t end = std::min(count, start + kBlock);
    // Most blocks hold no negative value, and then their sum is their
    // sizes' sum: a plain sum, with the sign bits gathered beside it.
    // Four sums side by side, so that each add waits for no other.
    int64_t sums[4] = {0, 0, 0, 0};
    uint64_t signs = 0;
    size_t k = start;
    for (; k + 4 <= end; k += 4) {
      for (size_t i = 0; i < 4; ++i) {
        sums[i] += values[k + i];
        signs |= static_cast<uint64_t>(values[k + i]);
      }
    }
    for (; k < end; ++k) {
      sums[0] += values[k];
      signs |= static_cast<uint64_t>(values[k]);
    }
    int64_t block = sums[0] + sums[1] + sums[2] + sums[3];
    if ((signs >> 63) != 0) {
      block = 0;
      for (k = start; k < end; ++k) block += values[k] < 0 ? -values[k] : values[k];
    }
    total += block;
  }
}

void ReleaseFlows(ODStore& store, int threads) {
  ReleaseNumbers(store.Flows, threads);
  ReleaseNumbers(store.IntraFlows, threads);
  ReleaseNumbers(store.MicroFlows, threads);
  ReleaseNumbers(store.MicroIntraFlows, threads);
}

void SizeFlows(ODStore& store, const ReadOptions& options, size_t cells, size_t rows, int threads) {
  store.Decimals = std::clamp(options.Decimals, 0, kMaxDecimals);
  if (store.Decimals > 0) {
    AssignZeros(store.MicroFlows, cells, threads);
    store.MicroIntraFlows.assign(rows, 0);
  } else {
    AssignZeros(store.Flows, cells, threads);
    store.IntraFlows.assign(rows, 0);
  }
}

}  // namespace corvane
