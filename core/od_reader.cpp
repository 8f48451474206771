/*
 * Reads an OD matrix in two passes, so that the store's arrays are sized before they are filled.
 * PlanFile finds the headers, row counts and byte ranges; ReadODSource turns these into start
 * indices in arrays that all data sets share; ReadDataLines then goes back to each range and fills
 * its block. The matrix checks come after that, and the diagonal is split off only when nothing
 * was wrong. The second pass relies on the counts of the first, so both must divide the file into
 * lines alike.
 */
#include "od_reader.h"

#include <cerrno>
#include <limits>
#include <new>

#include "cell_number.h"
#include "split_fields.h"

namespace corvane {
namespace {

// Where a data set's data lines are, as found by the structure pass.
struct DataSetPlan {
  DataSetInfo Info;
  // Kept here while the file is planned, then moved into store.ColNames.
  std::vector<std::string> ColNames;
  bool IntraOn = false;    // HasIntraColumn while its data lines are read
  uint64_t DataBegin = 0;  // offset of its first data line
  uint64_t DataEnd = 0;    // offset just after its last data line
};

struct FilePlan {
  std::vector<DataSetPlan> DataSets;
  // Set by the first header with an own-zone column and not cleared after it, so it also holds for
  // the data sets that follow.
  bool HasIntraColumn = false;
  bool TooLarge = false;
};

// The store's counts and start indices are int32_t. The limit is 64-bit so that the running sums
// can pass it and be compared before they are narrowed.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// Reads a header line into a new plan. `fields` holds its split.
DataSetPlan StartDataSet(std::vector<std::string_view>& fields, int32_t count, bool& hasIntraColumn) {
  DataSetPlan plan;
  plan.Info.Name = std::string(fields[0]);
  int32_t n = count;
  while (n > 0 && fields[static_cast<size_t>(n - 1)].empty()) --n;
  // A header of the name alone has no column; it says nothing of the layout.
  int32_t k = 1;
  // An empty field before the last one marks an own-zone column. The fields T, A, B, empty, Own
  // give n = 5 and k = 3, which leaves out the name, the gap and the heading: cols is 2. The
  // fields T, A, B give n = 3 and k = 1, so cols is 2 again.
  if (n >= 2 && fields[static_cast<size_t>(n - 2)].empty()) {
    k = 3;
    hasIntraColumn = true;
  }
  const int32_t cols = n - k > 0 ? n - k : 0;
  plan.ColNames.reserve(static_cast<size_t>(cols));
  for (int32_t i = 1; i <= cols; ++i) plan.ColNames.emplace_back(fields[static_cast<size_t>(i)]);
  plan.Info.ColCount = cols;
  plan.IntraOn = hasIntraColumn;
  return plan;
}

// First pass: which lines are headers, data lines and separators. Keeps
// only the headers and where each data set's lines lie.
FilePlan PlanFile(const ByteSource& source, const TextFormat& format) {
  FilePlan file;
  LineReader reader(source, format);
  std::vector<std::string_view> fields;
  DataSetPlan* current = nullptr;
  int64_t rowTotal = 0, colTotal = 0, cellTotal = 0;
  std::string_view line;
  while (reader.Next(line)) {
    const bool separator = FirstField(line).empty();
    if (current == nullptr) {
      if (separator) continue;
      const int32_t count = SplitFieldViews(line, fields);
      file.DataSets.push_back(StartDataSet(fields, count, file.HasIntraColumn));
      // A push_back may move the elements, but one happens only while `current` is null, so this
      // pointer stays good for the whole data set.
      current = &file.DataSets.back();
      // With no data lines the range stays empty, and the data set is kept with a RowCount of 0.
      current->DataBegin = current->DataEnd = reader.Position();
      colTotal += current->Info.ColCount;
      continue;
    }
    if (separator) {
      current = nullptr;
      continue;
    }
    ++current->Info.RowCount;
    current->DataEnd = reader.Position();
    ++rowTotal;
    cellTotal += current->Info.ColCount;
    // Tested at each data line, so that reading stops as soon as a total is over the limit.
    if (rowTotal > kMaxCount || colTotal > kMaxCount || cellTotal > kMaxCount) {
      file.TooLarge = true;
      return file;
    }
  }
  // Headers with no data lines under them do not reach the test in the loop, so their columns are
  // tested here.
  if (colTotal > kMaxCount) file.TooLarge = true;
  return file;
}

// Second pass: the data lines of one data set into the store.
void ReadDataLines(const ByteSource& source, const TextFormat& format, const DataSetPlan& plan, ODStore& store,
                   std::vector<int32_t>& rangeRows) {
  const DataSetInfo& info = plan.Info;
  LineReader reader(source, format, plan.DataBegin, plan.DataEnd);
  std::vector<std::string_view> fields;
  std::string_view line;
  const int32_t cols = info.ColCount;
  for (int32_t row = 0; row < info.RowCount && reader.Next(line); ++row) {
    const int32_t m = SplitFieldViews(line, fields);
    const size_t rowIndex = static_cast<size_t>(info.RowNameStart + row);
    store.RowNames[rowIndex].assign(fields[0]);
    bool inRange = true;
    if (plan.IntraOn) {
      // The last cell, whatever it holds; a line of the name alone gives it.
      const CellNumber intra = ParseCellNumber(fields[static_cast<size_t>(m > 0 ? m - 1 : 0)]);
      store.IntraFlows[rowIndex] = intra.Value;
      inRange = intra.InRange;
    }
    int32_t* cells = store.Flows.data() + info.FlowStart + static_cast<size_t>(row) * static_cast<size_t>(cols);
    // Cells the line lacks keep the 0 that Flows was filled with, and flows beyond the header's
    // columns are ignored. With cols = 3, a line of three fields fills two cells and a line of six
    // fills three.
    const int32_t supplied = MinOf(cols, m - 1);
    for (int32_t j = 1; j <= supplied; ++j) {
      const CellNumber value = ParseCellNumber(fields[static_cast<size_t>(j)]);
      cells[j - 1] = value.Value;
      inRange = inRange && value.InRange;
    }
    // Added once however many of the row's cells are out of range, so each such row gets one
    // message line.
    if (!inRange) rangeRows.push_back(row);
  }
}

void AppendRangeLine(std::string& text, const std::string& dataSet, const std::string& row) {
  text += "「";
  text += dataSet;
  text += "」の「";
  text += row;
  text += "」の行に範囲外の数値があります。\r\n";
}

void EmptyStore(ODStore& store) { store = ODStore(); }

}  // namespace

ReadOutcome ReadODSource(const ByteSource& source, ODStore& store) {
  EmptyStore(store);
  ReadOutcome outcome;
  try {
    const TextFormat format = DetectTextFormat(source);
    FilePlan file = PlanFile(source, format);
    if (file.TooLarge) {
      outcome.Message = "データが大きすぎるため、ファイルを読み込めません。\r\n";
      return outcome;
    }

    // Lay the blocks out and size the arrays once.
    int32_t flowTotal = 0, rowTotal = 0, colTotal = 0;
    for (DataSetPlan& plan : file.DataSets) {
      DataSetInfo& info = plan.Info;
      // The product and the sums fit int32_t because PlanFile has limited the totals. Data sets of
      // 2 by 2 and 3 by 3 get FlowStart 0 and 4 and RowNameStart 0 and 2, with totals of 13 cells
      // and 5 rows.
      info.CellCount = info.RowCount * info.ColCount;
      info.FlowStart = flowTotal;
      info.RowNameStart = rowTotal;
      info.ColNameStart = colTotal;
      flowTotal += info.CellCount;
      rowTotal += info.RowCount;
      colTotal += info.ColCount;
    }
    store.Flows.assign(static_cast<size_t>(flowTotal), 0);
    store.IntraFlows.assign(static_cast<size_t>(rowTotal), 0);
    store.RowNames.resize(static_cast<size_t>(rowTotal));
    store.ColNames.reserve(static_cast<size_t>(colTotal));
    store.DataSets.reserve(file.DataSets.size());

    std::vector<int32_t> rangeRows;
    std::string rangeText;
    for (DataSetPlan& plan : file.DataSets) {
      rangeRows.clear();
      ReadDataLines(source, format, plan, store, rangeRows);
      for (int32_t row : rangeRows) {
        AppendRangeLine(rangeText, plan.Info.Name, store.RowNames[static_cast<size_t>(plan.Info.RowNameStart + row)]);
      }
      // Appending in file order makes each ColNameStart set above point at its own names. Info is
      // moved last, since the range lines above still need its name.
      for (std::string& name : plan.ColNames) store.ColNames.push_back(std::move(name));
      store.DataSets.push_back(std::move(plan.Info));
    }
    store.DataSetCount = static_cast<int32_t>(store.DataSets.size());
    store.FlowTotal = flowTotal;
    store.RowTotal = rowTotal;
    store.ColTotal = colTotal;

    // The message is left empty because the path is not known here; ReadODFile sees Opened false
    // and writes it.
    if (source.ReadError() != 0) {
      outcome.Opened = false;
      outcome.Message = std::string();
      return outcome;
    }

    // Closing steps: out-of-range cells first, then the matrix checks.
    outcome.Message = rangeText;
    // The check stands first so that it runs even when cells were out of range, and the message
    // then tells of both. The split needs both to pass, so a rejected store keeps its diagonal as
    // read.
    if (CheckODMatrix(store, outcome.Message) && rangeText.empty()) {
      SplitIntraFlows(store, file.HasIntraColumn);
    }
    outcome.Ok = outcome.Message.empty();
    return outcome;
  } catch (const std::bad_alloc&) {
    EmptyStore(store);
    outcome.Ok = false;
    outcome.Message = OutOfMemoryMessage();
    return outcome;
  }
}

ReadOutcome ReadODFile(const std::string& path, ODStore& store) {
  int error = 0;
  auto source = FileByteSource::Open(path, error);
  if (source == nullptr) {
    EmptyStore(store);
    ReadOutcome outcome;
    outcome.Opened = false;
    outcome.Message = CannotOpenMessage(path, error);
    return outcome;
  }
  ReadOutcome outcome = ReadODSource(*source, store);
  if (!outcome.Opened) outcome.Message = CannotOpenMessage(path, source->ReadError());
  return outcome;
}

bool CheckODMatrix(const ODStore& store, std::string& text) {
  std::string problems;
  for (int32_t d = 0; d < store.DataSetCount; ++d) {
    const DataSetInfo& info = store.DataSets[static_cast<size_t>(d)];
    if (info.RowCount != info.ColCount) {
      problems += "「" + info.Name + "」で縦と横の地域数が異なっています。\r\n";
    }
    const int32_t common = MinOf(info.RowCount, info.ColCount);
    // Only positions that both sides have are compared, and each one that differs adds a line:
    // rows A, B, C against columns A, C, B add two.
    for (int32_t j = 0; j < common; ++j) {
      if (store.ColNames[static_cast<size_t>(info.ColNameStart + j)] != store.RowNames[static_cast<size_t>(info.RowNameStart + j)]) {
        problems += "「" + info.Name + "」で縦と横の地域名がずれています。\r\n";
      }
    }
  }
  if (problems.empty()) return true;
  text += problems;
  return false;
}

void SplitIntraFlows(ODStore& store, bool hasIntraColumn) {
  for (int32_t d = 0; d < store.DataSetCount; ++d) {
    const DataSetInfo& info = store.DataSets[static_cast<size_t>(d)];
    for (int32_t j = 0; j < info.RowCount; ++j) {
      // Steps down the diagonal of the data set's block: with FlowStart 4 and ColCount 3, row 1
      // gives 4 + 3 + 1 = 8. In a block that is not square this could land outside it.
      const size_t c = static_cast<size_t>(info.FlowStart) + static_cast<size_t>(j) * static_cast<size_t>(info.ColCount) + static_cast<size_t>(j);
      if (!hasIntraColumn) store.IntraFlows[static_cast<size_t>(info.RowNameStart + j)] = store.Flows[c];
      store.Flows[c] = 0;
    }
  }
}

}  // namespace corvane
