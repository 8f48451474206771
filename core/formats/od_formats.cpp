/*
 * Turns a choice of OD file shape into a read, and names the shapes for writing. ODInputArgs and
 * TakeODInputArg carry an ODInputChoice to option texts and back. A read runs from ReadODInput
 * through ReadODSourceAs to ReadInShape, which picks the OMX, long-table or matrix reader and, for
 * an automatic choice, may try a rejected matrix file again as a long table. ReadODSourceAs then
 * applies the store form, the limit on sums and the zone notices, in that order, so these hold
 * whichever reader filled the store.
 */
#include "core/formats/od_formats.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/omx_file.h"
#include "core/formats/read_file.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/platform/parallel.h"
#include "core/text/text_output.h"
#include "core/text/named_value.h"
#include "core/text/decimal_text.h"

namespace corvane {

namespace {

// The column options of a long table: each names one role's column.
struct ColumnOption {
  const char* Option;
  // A pointer to member, so one loop or lookup can reach the right string of whichever
  // LongColumnChoice it is applied to.
  std::string LongColumnChoice::*Column;
};
// Used in both directions: ODInputArgs walks it to write the options, TakeODInputArg searches it
// to read them. A new single-column role needs a row here and no further branch in either.
constexpr ColumnOption kColumnOptions[] = {
    {"--origin-col", &LongColumnChoice::Origin},
    {"--dest-col", &LongColumnChoice::Destination},
    {"--dataset-col", &LongColumnChoice::DataSet},
    {"--split-by", &LongColumnChoice::SplitBy},
    {"--origin-name-col", &LongColumnChoice::OriginName},
    {"--dest-name-col", &LongColumnChoice::DestinationName},
};
constexpr char kOnlyGivenColumns[] = "--only-given-cols";

}  // namespace

// Writes the options in a fixed order, so equal choices give equal lists. Auto, empty texts and
// zeros add nothing: a choice of Long with Decimals 2 gives "--od-format", "long", "--decimals",
// "2". AskBeforeLong has no option and is not carried.
std::vector<std::string> ODInputArgs(const ODInputChoice& choice) {
  std::vector<std::string> args;
  switch (choice.Format) {
    case ODFormat::Auto: break;
    case ODFormat::Matrix: args = {"--od-format", "matrix"}; break;
    case ODFormat::Long: args = {"--od-format", "long"}; break;
    case ODFormat::Omx: args = {"--od-format", "omx"}; break;
  }
  switch (choice.Layout) {
    case LongLayout::Auto: break;
    case LongLayout::Columns: args.insert(args.end(), {"--long-layout", "columns"}); break;
    case LongLayout::Stacked: args.insert(args.end(), {"--long-layout", "stacked"}); break;
  }
  const LongColumnChoice& columns = choice.Columns;
  for (const ColumnOption& option : kColumnOptions) {
    if (!(columns.*option.Column).empty()) args.insert(args.end(), {option.Option, columns.*option.Column});
  }
  // One option per column, because TakeODInputArg appends at each "--value-col" and so gets the
  // list back in the same order.
  for (const std::string& value : columns.Values) args.insert(args.end(), {"--value-col", value});
  if (columns.Key == ZoneKey::Code) args.insert(args.end(), {"--zone-key", "code"});
  if (columns.Key == ZoneKey::Name) args.insert(args.end(), {"--zone-key", "name"});
  if (columns.HeaderLine > 0) args.insert(args.end(), {"--header-line", std::to_string(columns.HeaderLine)});
  if (columns.AllGiven) args.push_back(kOnlyGivenColumns);
  if (!choice.Omx.Lookup.empty()) args.insert(args.end(), {"--omx-lookup", choice.Omx.Lookup});
  if (!choice.Omx.Matrices.empty()) {
    std::string names;
    for (const std::string& name : choice.Omx.Matrices) names += (names.empty() ? "" : ",") + name;
    args.insert(args.end(), {"--omx-matrices", names});
  }
  if (choice.Decimals > 0) args.insert(args.end(), {"--decimals", std::to_string(choice.Decimals)});
  return args;
}

// The index moves only when a value is taken, so after Taken it stands on the last argument used
// and the caller's loop steps on from there. With NotReading and MissingValue both i and the
// choice are unchanged. BadValue and GivenTwice come after the move, with i on the refused value.
ODInputArgStatus TakeODInputArg(const std::vector<std::string>& args, size_t& i, ODInputChoice& choice) {
  const std::string& option = args[i];
  LongColumnChoice& columns = choice.Columns;
  if (option == kOnlyGivenColumns) {
    columns.AllGiven = true;
    return ODInputArgStatus::Taken;
  }
  // Gives the end of the table when the option names no single column; the last branch below
  // relies on that case having been sorted out first.
  const auto* column = std::find_if(std::begin(kColumnOptions), std::end(kColumnOptions),
                                    [&](const ColumnOption& c) { return option == c.Option; });
  // Tested before looking for a value, so a foreign option that stands last is NotReading and not
  // MissingValue. An option with a branch below must also be listed here, or it never reaches its
  // branch.
  if (option != "--od-format" && option != "--long-layout" && option != "--value-col" && option != "--header-line" &&
      option != "--zone-key" && option != "--omx-lookup" && option != "--omx-matrices" && option != "--decimals" &&
      column == std::end(kColumnOptions)) {
    return ODInputArgStatus::NotReading;
  }
  if (i + 1 >= args.size()) return ODInputArgStatus::MissingValue;
  const std::string& value = args[++i];
  bool known = true;
  if (option == "--od-format") {
    known = ParseODFormat(value, choice.Format);
  } else if (option == "--long-layout") {
    known = ParseLongLayout(value, choice.Layout);
  } else if (option == "--zone-key") {
    known = ParseZoneKey(value, columns.Key);
  } else if (option == "--value-col") {
    columns.Values.push_back(value);
  } else if (option == "--omx-lookup") {
    choice.Omx.Lookup = value;
  } else if (option == "--omx-matrices") {
    // Names cut at the commas; an empty name is none.
    choice.Omx.Matrices.clear();
    // With "a,,b" the starts are 0, 2 and 3: "a" is kept, the empty piece at 2 is dropped, "b" is
    // kept, and start becomes 5, past the size of 4, which ends the loop. A find without a comma
    // is brought down to the size, so the last name is cut like the others.
    for (size_t start = 0; start <= value.size();) {
      const size_t comma = std::min(value.find(',', start), value.size());
      if (comma > start) choice.Omx.Matrices.push_back(value.substr(start, comma - start));
      start = comma + 1;
    }
  } else if (option == "--decimals") {
    // One digit from 1 up to kMaxDecimals. "0" is refused, in step with ODInputArgs, which writes
    // no option for whole numbers.
    known = value.size() == 1 && value[0] >= '1' && value[0] <= '0' + kMaxDecimals;
    choice.Decimals = known ? value[0] - '0' : 0;
  } else if (option == "--header-line") {
    // Fewer than ten characters, all digits, so std::stoll can neither throw nor overflow. "0"
    // passes this test but is refused below, since lines count from 1.
    const bool digits = !value.empty() && value.size() < 10 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    columns.HeaderLine = digits ? std::stoll(value) : 0;
    known = columns.HeaderLine >= 1;
  } else {
    // Neither of the named options, so column points into the table here. A second name for the
    // same role is refused, where the other options overwrite or, for "--value-col", add up.
    std::string& slot = columns.*column->Column;
    if (!slot.empty()) return ODInputArgStatus::GivenTwice;
    slot = value;
  }
  return known ? ODInputArgStatus::Taken : ODInputArgStatus::BadValue;
}

bool ParseODFormat(std::string_view name, ODFormat& format) {
  static constexpr NamedValue<ODFormat> kNames[] = {
      {"auto", ODFormat::Auto},
      {"matrix", ODFormat::Matrix},
      {"long", ODFormat::Long},
      {"omx", ODFormat::Omx},
  };
  return ParseNamedValue(name, kNames, format);
}

// Compares the heading's zones with the first cells of the rows below: under "OD,A,B,C", rows
// starting with A and B are enough if the file ends there, while a second row starting with C
// gives false. The heading's own first cell is not compared, so a byte order mark before it does
// no harm.
bool LooksLikeMatrixFile(const ByteSource& source) {
  // Enough for the heading line and the first rows of a file of many zones.
  constexpr uint64_t kLookedAt = uint64_t{4} << 20;
  constexpr size_t kRowsLookedAt = 5;
  std::string bytes(static_cast<size_t>(std::min(source.Size(), kLookedAt)), '\0');
  bytes.resize(source.ReadAt(0, bytes.data(), bytes.size()));
  std::string_view text(bytes);
  if (text.find('\0') != std::string_view::npos) return false;  // UTF-16, or not text
  // The lines that hold more than separators, each cut at CR or LF.
  const auto nextLine = [&text](std::string_view& line) {
    // A CR LF pair ends the line at the CR and leaves an empty line before the LF, which is passed
    // over like a separator line, so the line end need not be known.
    while (!text.empty()) {
      const size_t end = text.find_first_of("\r\n");
      line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (line.find_first_not_of(",\t ") != std::string_view::npos) return true;
    }
    return false;
  };
  std::string_view line;
  if (!nextLine(line)) return false;
  // TAB only when the heading has a TAB and no comma; a heading with both is cut at commas.
  const char separator = line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos ? '\t' : ',';
  const auto firstCell = [separator](std::string_view of) { return of.substr(0, of.find(separator)); };
  // The heading's zones: after its first cell, up to an empty one (an
  // own-zone column follows that).
  std::vector<std::string_view> zones;
  for (size_t at = line.find(separator); at != std::string_view::npos; at = line.find(separator, at + 1)) {
    const std::string_view cell = firstCell(line.substr(at + 1));
    if (cell.empty()) break;
    zones.push_back(cell);
  }
  if (zones.size() < 2) return false;
  size_t matched = 0;
  // Up to five rows are compared, or fewer when there are fewer zones. The count is tested before
  // nextLine, and a mismatch ends the look at once.
  while (matched < std::min(zones.size(), kRowsLookedAt) && nextLine(line)) {
    if (firstCell(line) != zones[matched]) return false;
    ++matched;
  }
  return matched >= 2;
}

bool HasHdf5Signature(const ByteSource& source) {
  static constexpr char kSignature[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
  // The places are 0, 512, 1024, 2048 and so on, doubling until eight bytes no longer fit in the
  // source.
  for (uint64_t at = 0; at + sizeof kSignature <= source.Size(); at = at == 0 ? 512 : at * 2) {
    char bytes[sizeof kSignature];
    if (source.ReadAt(at, bytes, sizeof bytes) == sizeof bytes && std::memcmp(bytes, kSignature, sizeof bytes) == 0) {
      return true;
    }
  }
  return false;
}

// Compares each data set with the first one, which also passes against itself, so first is never
// null inside the loop. A store without data sets gives true and leaves the message as it was.
bool OmxCanHold(const ODStore& store, std::string& message) {
  const DataSetInfo* first = store.DataSets.empty() ? nullptr : &store.DataSets.front();
  const size_t n = first != nullptr ? static_cast<size_t>(first->RowCount) : 0;
  std::set<std::string> seen;
  for (const DataSetInfo& info : store.DataSets) {
    // In an HDF5 path '/' parts groups and "." stands for the current group, so neither can be
    // part of a data set's name.
    if (info.Name.empty() || info.Name.find('/') != std::string::npos || info.Name == ".") {
      message = messages::OmxNameNotWritable(info.Name);
      return false;
    }
    if (!seen.insert(info.Name).second) {
      message = messages::OmxNameTwice(info.Name);
      return false;
    }
    // The counts are compared first, because std::equal takes its length from this data set and
    // would otherwise run past the first one's names. The same zones in another order count as
    // different.
    const bool sameZones =
        static_cast<size_t>(info.RowCount) == n &&
        std::equal(store.RowNames.begin() + info.RowNameStart, store.RowNames.begin() + info.RowNameStart + info.RowCount,
                   store.RowNames.begin() + first->RowNameStart);
    if (!sameZones) {
      message = messages::OmxZonesDiffer(info.Name, first->Name);
      return false;
    }
  }
  return true;
}

namespace {

// Whether the headings of the first lines name an origin and a destination
// column (or the layout the choice gives puts them by position).
bool HeadedAsLongTable(const ByteSource& source, const ODInputChoice& choice) {
  const LongPreview preview = PreviewLongTable(PreviewHead(source), choice.Layout, choice.Columns);
  return preview.Found && !preview.Columns.Positional;
}

// `sumsChecked` tells whether the reader that made the store has itself
// refused values whose sizes add up past kMaxDataSetMicros.
ReadResult ReadInShape(const ByteSource& source, const std::string& path, ODStore& store, const ODInputChoice& choice,
                       const ReadOptions& given, bool& sumsChecked) {
  sumsChecked = false;
  ReadOptions options = given;
  if (choice.Decimals > 0) options.Decimals = choice.Decimals;
  ODFormat format = choice.Format;
  // Only the local format is settled here. choice.Format stays Auto, which is how the steps after
  // the matrix read know that a second try is allowed.
  if (format == ODFormat::Auto) format = HasHdf5Signature(source) ? ODFormat::Omx : ODFormat::Matrix;
  switch (format) {
    case ODFormat::Omx:
      return ReadOmxSource(source, path, store, options, choice.Omx);
    case ODFormat::Long:
      if (choice.AskBeforeLong && LooksLikeMatrixFile(source)) {
        ReadResult unread(ReadStatus::Rejected, std::string(messages::kLongLooksLikeMatrix));
        unread.LooksLikeMatrixFile = true;
        return unread;
      }
      return ReadLongTableSource(source, store, choice.Layout, choice.Columns, options);
    case ODFormat::Auto:
    case ODFormat::Matrix:
      break;
  }
  ReadResult matrix = ReadODSource(source, store, options);
  sumsChecked = true;
  // The first lines may tell a long table by its headings where the look
  // at the rows did not: title lines above the heading, a row-number
  // column first (R's write.csv), code and name columns over few lines.
  if (matrix.Status == ReadStatus::Rejected && !matrix.LooksLikeLongTable && HeadedAsLongTable(source, choice)) {
    matrix.LooksLikeLongTable = true;
    matrix.Details += messages::kHintLongTable;
  }
  if (choice.Format != ODFormat::Auto || choice.AskBeforeLong || matrix.Status != ReadStatus::Rejected ||
      !matrix.LooksLikeLongTable) {
    return matrix;
  }
  // Not a matrix file, but shaped like a long table: read as one, and say so.
  ODStore table;
  // Read into a store of its own, so that when this fails too, the matrix read's result goes back
  // together with the store it belongs to.
  ReadResult asLong = ReadLongTableSource(source, table, choice.Layout, choice.Columns, options);
  if (!asLong.Ok()) return matrix;
  store = std::move(table);
  // The flag spoke for the matrix reader; the store now comes from the long reader, so the caller
  // has to check the sums itself.
  sumsChecked = false;
  Notice notice;
  notice.Kind = NoticeKind::ReadAsLong;
  asLong.Notices.insert(asLong.Notices.begin(), std::move(notice));
  return asLong;
}

// The first data set of a store kept in millionths whose values' sizes add
// up to more than kMaxDataSetMicros, or none; the data sets are looked at
// on `threads` threads, one task each.
std::optional<size_t> DataSetBeyondSums(const ODStore& store, int threads) {
  // Bytes and not std::vector<bool>, whose neighbouring elements share a word: tasks on different
  // threads would then write to the same memory.
  std::vector<char> beyond(store.DataSets.size(), 0);
  RunTasks(threads, store.DataSets.size(), [&](size_t, size_t d) {
    const DataSetInfo& info = store.DataSets[d];
    int64_t total = 0;
    const std::span<const int64_t> values = StoredValues<int64_t>(store, info);
    AddValueSizes(values.data(), values.size(), total);
    // Own-zone flows lie by row, at the same places as the row names, and count towards the same
    // limit as the cells.
    AddValueSizes(store.MicroIntraFlows.data() + info.RowNameStart, static_cast<size_t>(info.RowCount), total);
    beyond[d] = total > kMaxDataSetMicros;
  });
  // The first in store order, whichever task finished first, so the data set named does not depend
  // on the thread count.
  const auto first = std::find(beyond.begin(), beyond.end(), 1);
  if (first == beyond.end()) return std::nullopt;
  return static_cast<size_t>(first - beyond.begin());
}

}  // namespace

// Resolves the form once, before the read, so that the reader and the conversion after it work
// from the same answer. Each later step asks for an Ok result and leaves a failed read's message
// and store alone.
ReadResult ReadODSourceAs(const ByteSource& source, const std::string& path, ODStore& store, const ODInputChoice& choice,
                          const ReadOptions& options) {
  ReadOptions resolved = options;
  resolved.Form = StoreFormOf(options);
  bool sumsChecked = false;
  ReadResult result = ReadInShape(source, path, store, choice, resolved, sumsChecked);
  // A form asked for holds for every data set, whatever the reader gave.
  if (result.Ok() && resolved.Form != StoreForm::Auto) {
    SetStoreForms(store, std::vector<bool>(store.DataSets.size(), resolved.Form == StoreForm::Sparse));
  }
  if (result.Ok() && store.Decimals > 0 && !sumsChecked) {
    if (const std::optional<size_t> beyond = DataSetBeyondSums(store, ReadThreadCount(options))) {
      // The message is made before the store is emptied, since it takes the name from there.
      ReadResult refused{ReadStatus::Rejected, messages::DataSetSumsTooLarge(store.DataSets[*beyond].Name)};
      store = ODStore();
      return refused;
    }
  }
  // What the zones say as a whole, whatever the shape they came in.
  if (result.Ok()) AppendZoneNotices(store, result.Notices);
  return result;
}

// The path goes along with the opened source because the OMX reader needs it.
ReadResult ReadODInput(const std::string& path, ODStore& store, const ODInputChoice& choice, const ReadOptions& options) {
  return ReadFromFile(path, store, [&](const ByteSource& source, ODStore& target) {
    return ReadODSourceAs(source, path, target, choice, options);
  });
}

bool ParseODOutputFormat(std::string_view name, ODOutputFormat& format) {
  static constexpr NamedValue<ODOutputFormat> kNames[] = {
      {"csv", ODOutputFormat::Matrix},
      {"omx", ODOutputFormat::Omx},
      {"xlsx", ODOutputFormat::Xlsx},
      {"long", ODOutputFormat::Long},
  };
  return ParseNamedValue(name, kNames, format);
}

// Goes by the ending alone: "flows.OMX" gives Omx, and "flows.csv" or a name without an ending
// gives Matrix. Long is never the default and has to be asked for by name.
ODOutputFormat DefaultODOutputFormat(std::string_view path) {
  if (EndsWithIgnoringAsciiCase(path, ".omx")) return ODOutputFormat::Omx;
  if (EndsWithIgnoringAsciiCase(path, ".xlsx")) return ODOutputFormat::Xlsx;
  return ODOutputFormat::Matrix;
}

}  // namespace corvane
