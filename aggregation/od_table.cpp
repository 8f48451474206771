// The OD table works row by row over each data set rather than cell by
// cell over the table: a cell by itself would read its rows once per
// column, so a 3,000 × 3,000 table would read each matrix row 3,000 times.
// Instead every matrix position gets the table column it belongs to, and
// each table row is one pass over its member rows (added up first when the
// row has several), scattered into the columns through that map. A
// position in more than one column (overlapping groups) has its further
// columns in a short side list, so the common case stays a plain loop.
// Own-zone flows take the same route, as if on the diagonal.
#include "od_table.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "core/platform/parallel.h"
#include "core/platform/platform.h"
#include "report_text.h"

namespace corvane {
namespace {

// True when some zone name stands in two entries. Each entry names a zone
// at most once, so a second sighting comes from another entry.
bool EntriesOverlap(const std::vector<SelectionEntry>& entries) {
  std::unordered_set<std::string_view> seen;
  for (const SelectionEntry& entry : entries) {
    for (std::string_view zone : entry.Zones) {
      if (!seen.insert(zone).second) return true;
    }
  }
  return false;
}

// The table's rows and columns, the same for every data set.
struct TableShape {
  std::vector<SelectionEntry> Rows, Columns;
  // Every row's zones, then every column's zones, entry by entry; entry e
  // (rows first) owns Names[Starts[e], Starts[e + 1]).
  std::vector<std::string> Names;
  std::vector<size_t> Starts;
};

TableShape ShapeOf(const SelectionLists& lists, const GroupTable& groups) {
  TableShape shape;
  shape.Rows = TickedEntries(lists.OriginZones, lists.OriginGroups, groups);
  shape.Columns = TickedEntries(lists.DestZones, lists.DestGroups, groups);
  for (const auto* side : {&shape.Rows, &shape.Columns}) {
    for (const SelectionEntry& entry : *side) {
      shape.Starts.push_back(shape.Names.size());
      shape.Names.insert(shape.Names.end(), entry.Zones.begin(), entry.Zones.end());
    }
  }
  shape.Starts.push_back(shape.Names.size());
  return shape;
}

constexpr uint32_t kNoColumn = std::numeric_limits<uint32_t>::max();

// A compared table is written in runs of rows, about this many per thread,
// each of at least kMinRunRows rows; kTitleRoom bounds a block title's
// words besides the data sets' names.
constexpr size_t kRunsPerThread = 3;
constexpr size_t kMinRunRows = 64;
constexpr size_t kTitleRoom = 256;
// Beyond a few threads, bringing in fresh memory gets no faster: the
// threads wait for each other in the system.
constexpr int kPrefaultThreads = 4;
constexpr size_t kLargeText = size_t{8} << 20;

// Working space of one thread, reused from data set to data set.
struct TableScratch {
  std::vector<uint32_t> ColumnOf;       // per matrix column: its first table column, or the spare slot
  std::vector<size_t> ExtraStart;       // per matrix column: where its further table columns start in ExtraColumns
  std::vector<uint32_t> ExtraColumns;
  std::vector<size_t> ExtraPositions;   // the matrix columns that have further table columns
  std::vector<std::pair<size_t, uint32_t>> Extras;
  std::vector<size_t> RowPositions;     // table row k's matrix rows: RowPositions[RowStart[k], RowStart[k + 1])
  std::vector<size_t> RowStart;
  std::vector<char> RowCovered;
  std::vector<int64_t> RowSum;          // a table row's matrix rows added up, per matrix column
  std::vector<int64_t> Cells;           // one table row's cells, then the spare slot
  std::vector<int64_t> ColumnTotals;
  std::vector<char> Line;               // one line's number cells as they are written
};

// Adds values[c] to the cells of every table column that matrix column c
// belongs to.
template <typename T>
void Scatter(const T* values, size_t count, const TableScratch& s, int64_t* cells) {
  const uint32_t* columnOf = s.ColumnOf.data();
  for (size_t c = 0; c < count; ++c) cells[columnOf[c]] += values[c];
  for (size_t p : s.ExtraPositions) {
    for (size_t e = s.ExtraStart[p]; e < s.ExtraStart[p + 1]; ++e) cells[s.ExtraColumns[e]] += values[p];
  }
}

// Maps every matrix column of the data set to its table columns; a column
// in no table column goes to 「その他」 when it is shown, else to the spare
// slot after the shown cells, which is never written out.
void MapColumns(const TableShape& shape, const std::vector<int32_t>& positions, size_t bound, size_t colCount,
                TableScratch& s) {
  const size_t columns = shape.Columns.size();
  const uint32_t uncovered = static_cast<uint32_t>(columns);  // 「その他」 or the spare slot alike
  s.ColumnOf.assign(colCount, kNoColumn);
  s.Extras.clear();
  for (size_t k = 0; k < columns; ++k) {
    const size_t entry = shape.Rows.size() + k;
    for (size_t i = shape.Starts[entry]; i < shape.Starts[entry + 1]; ++i) {
      const int32_t p = positions[i];
      if (p < 0 || static_cast<size_t>(p) >= bound) continue;
      const size_t position = static_cast<size_t>(p);
      // An entry holds each name once, and each name has one position, so
      // a position already mapped was mapped by an earlier column.
      if (s.ColumnOf[position] == kNoColumn) {
        s.ColumnOf[position] = static_cast<uint32_t>(k);
      } else {
        s.Extras.emplace_back(position, static_cast<uint32_t>(k));
      }
    }
  }
  for (uint32_t& column : s.ColumnOf) {
    if (column == kNoColumn) column = uncovered;
  }
  s.ExtraStart.assign(colCount + 1, 0);
  for (const auto& extra : s.Extras) ++s.ExtraStart[extra.first + 1];
  s.ExtraPositions.clear();
  for (size_t p = 0; p < colCount; ++p) {
    if (s.ExtraStart[p + 1] > 0) s.ExtraPositions.push_back(p);
    s.ExtraStart[p + 1] += s.ExtraStart[p];
  }
  s.ExtraColumns.resize(s.Extras.size());
  std::vector<size_t> next(s.ExtraStart.begin(), s.ExtraStart.end() - 1);
  for (const auto& [position, column] : s.Extras) s.ExtraColumns[next[position]++] = column;
}

// Collects each table row's matrix rows, and with 「その他」 a last row of
// those in no table row.
void MapRows(const TableShape& shape, const std::vector<int32_t>& positions, size_t bound, size_t rowCount,
             bool others, TableScratch& s) {
  s.RowPositions.clear();
  s.RowStart.clear();
  s.RowCovered.assign(rowCount, 0);
  for (size_t k = 0; k < shape.Rows.size(); ++k) {
    s.RowStart.push_back(s.RowPositions.size());
    for (size_t i = shape.Starts[k]; i < shape.Starts[k + 1]; ++i) {
      const int32_t p = positions[i];
      if (p < 0 || static_cast<size_t>(p) >= bound) continue;
      s.RowPositions.push_back(static_cast<size_t>(p));
      s.RowCovered[static_cast<size_t>(p)] = 1;
    }
  }
  if (others) {
    s.RowStart.push_back(s.RowPositions.size());
    for (size_t p = 0; p < rowCount; ++p) {
      if (!s.RowCovered[p]) s.RowPositions.push_back(p);
    }
  }
  s.RowStart.push_back(s.RowPositions.size());
}

// Works out the table of data set j of `store` row by row: gives its
// number of shown columns, and calls row(k, cells) for each table row k in
// order (the ticked rows, then 「その他」) with that row's shown cells; only
// for the rows from `firstRow` up to `endRow`.
template <typename Flow, typename Row>
size_t ForEachTableRowOf(const ODStore& store, size_t j, const TableShape& shape, const ODTableSwitches& switches,
                         TableScratch& s, Row& row, size_t firstRow, size_t endRow) {
  const DataSetInfo& info = store.DataSets[j];
  // A data set whose blocks lie outside the store counts as one without
  // zones: its table shows zeros.
  const bool fits = BlocksFit(store, info);
  const size_t rowCount = fits ? static_cast<size_t>(info.RowCount) : 0;
  const size_t colCount = fits ? static_cast<size_t>(info.ColCount) : 0;
  // A checked data set is square; the bound keeps any other in range.
  const size_t bound = std::min(rowCount, colCount);
  const std::vector<int32_t> positions =
      FindZoneIndexes(store, static_cast<int32_t>(j), shape.Names, static_cast<int32_t>(shape.Names.size()));
  MapColumns(shape, positions, bound, colCount, s);
  MapRows(shape, positions, bound, rowCount, switches.Others, s);

  const size_t shown = shape.Columns.size() + (switches.Others ? 1 : 0);
  const bool sparse = fits && info.Sparse >= 0;
  const Flow* flows = FlowsOf<Flow>(store).data() + (fits && !sparse ? CellIndex(info, 0, 0) : 0);
  const Flow* intra = IntraFlowsOf<Flow>(store).data() + (fits ? info.RowNameStart : 0);
  const size_t tableRows = std::min(s.RowStart.size() - 1, endRow);
  for (size_t k = firstRow; k < tableRows; ++k) {
    const size_t* members = s.RowPositions.data() + s.RowStart[k];
    const size_t memberCount = s.RowStart[k + 1] - s.RowStart[k];
    s.Cells.assign(shown + 1, 0);
    int64_t* cells = s.Cells.data();
    if (sparse) {
      // Each kept cell straight to its table columns.
      const uint32_t* columnOf = s.ColumnOf.data();
      for (size_t m = 0; m < memberCount; ++m) {
        ForEachInRow<Flow>(store, info, static_cast<int32_t>(members[m]), [&](int32_t c, Flow value) {
          const auto p = static_cast<size_t>(c);
          cells[columnOf[p]] += value;
          for (size_t e = s.ExtraStart[p]; e < s.ExtraStart[p + 1]; ++e) cells[s.ExtraColumns[e]] += value;
        });
      }
    } else if (memberCount == 1) {
      Scatter(flows + members[0] * colCount, colCount, s, cells);
    } else if (memberCount > 1) {
      s.RowSum.assign(colCount, 0);
      int64_t* sum = s.RowSum.data();
      for (size_t m = 0; m < memberCount; ++m) {
        const Flow* matrixRow = flows + members[m] * colCount;
        for (size_t c = 0; c < colCount; ++c) sum[c] += matrixRow[c];
      }
      Scatter(sum, colCount, s, cells);
    }
    if (switches.OwnZoneFlows) {
      // A zone's own-zone flow goes where its diagonal cell would.
      for (size_t m = 0; m < memberCount; ++m) {
        const size_t p = members[m];
        // Only a store that failed the checks has rows beyond its columns.
        if (p >= colCount) continue;
        const int64_t own = intra[p];
        cells[s.ColumnOf[p]] += own;
        for (size_t e = s.ExtraStart[p]; e < s.ExtraStart[p + 1]; ++e) cells[s.ExtraColumns[e]] += own;
      }
    }
    row(k, static_cast<const int64_t*>(cells));
  }
  return shown;
}

// The same for a store of either kind of value; the cells are in the
// store's unit.
template <typename Row>
size_t ForEachTableRow(const ODStore& store, size_t j, const TableShape& shape, const ODTableSwitches& switches,
                       TableScratch& s, Row row, size_t firstRow = 0,
                       size_t endRow = std::numeric_limits<size_t>::max()) {
  return VisitFlows(store.Decimals > 0, [&](auto flow) {
    return ForEachTableRowOf<decltype(flow)>(store, j, shape, switches, s, row, firstRow, endRow);
  });
}

// A table's heading line: the name or an empty cell, the column labels, 計.
void AppendTableHeading(std::string& text, const DataSetInfo& info, const TableShape& shape,
                        const ReportOptions& options, const ODTableSwitches& switches) {
  AppendCell(text, options.NameColumn ? std::string_view(info.Name) : std::string_view());
  for (const SelectionEntry& column : shape.Columns) AppendCell(text, column.Text);
  if (switches.Others) AppendCell(text, aggregation_texts::kOthers);
  AppendCell(text, aggregation_texts::kTotal);
  EndLine(text);
}

std::string_view RowLabel(const TableShape& shape, size_t k) {
  return k < shape.Rows.size() ? shape.Rows[k].Text : std::string_view(aggregation_texts::kOthers);
}

// The whole table of data set j, its heading line to its 計 line.
std::string TableText(const ODStore& store, size_t j, const TableShape& shape, const ReportOptions& options,
                      const ODTableSwitches& switches, TableScratch& s) {
  std::string text;
  AppendTableHeading(text, store.DataSets[j], shape, options, switches);
  const int decimals = store.Decimals;
  const size_t shown = shape.Columns.size() + (switches.Others ? 1 : 0);
  s.ColumnTotals.assign(shown, 0);
  ForEachTableRow(store, j, shape, switches, s, [&](size_t k, const int64_t* cells) {
    AppendCell(text, RowLabel(shape, k));
    // The numbers go to a buffer with room for the longest line, then to
    // the text at once: one length check per line, not per cell.
    s.Line.resize((shown + 1) * kMaxValueCell);
    char* out = s.Line.data();
    int64_t rowTotal = 0;
    for (size_t c = 0; c < shown; ++c) {
      out = WriteValueCell(out, cells[c], decimals);
      rowTotal += cells[c];
      s.ColumnTotals[c] += cells[c];
    }
    out = WriteValueCell(out, rowTotal, decimals);
    text.append(s.Line.data(), out);
    EndLine(text);
  });

  AppendCell(text, aggregation_texts::kTotal);
  int64_t grandTotal = 0;
  for (int64_t total : s.ColumnTotals) {
    AppendValueCell(text, total, decimals);
    grandTotal += total;
  }
  AppendValueCell(text, grandTotal, decimals);
  EndLine(text);
  return text;
}

// The base's table, every cell kept: row k's shown cells, its total last,
// at Cells[k * (shown + 1)]; then the 計 line's cells the same way.
struct BaseTable {
  size_t Width = 0;  // shown cells and the row total
  std::vector<int64_t> Cells;
};

BaseTable WorkOutBase(const Comparison& compare, const TableShape& shape, const ODTableSwitches& switches,
                      TableScratch& s) {
  BaseTable base;
  base.Width = shape.Columns.size() + (switches.Others ? 1 : 0) + 1;
  const size_t rows = shape.Rows.size() + (switches.Others ? 1 : 0);
  base.Cells.reserve((rows + 1) * base.Width);
  if (BaseFits(compare)) {
    ForEachTableRow(*compare.Base, compare.DataSet, shape, switches, s, [&](size_t, const int64_t* cells) {
      int64_t total = 0;
      for (size_t c = 0; c + 1 < base.Width; ++c) {
        base.Cells.push_back(cells[c]);
        total += cells[c];
      }
      base.Cells.push_back(total);
    });
  }
  // Rows the base lacks (a data set it does not have) are zeros.
  base.Cells.resize(rows * base.Width, 0);
  std::vector<int64_t> totals(base.Width, 0);
  for (size_t k = 0; k < rows; ++k) {
    for (size_t c = 0; c < base.Width; ++c) totals[c] += base.Cells[k * base.Width + c];
  }
  base.Cells.insert(base.Cells.end(), totals.begin(), totals.end());
  return base;
}

// Writes a line of numbers against the base's line (`width` cells each)
// as the cells of `block`, after its label, into `text`; `line` is room
// for the numbers.
void AppendComparedLine(std::string& text, CompareBlock block, std::string_view label, const int64_t* values,
                        const int64_t* against, size_t width, int decimals, std::vector<char>& line) {
  line.resize(width * kMaxCompareCell);
  char* out = line.data();
  // The plain numbers and the differences without a call per cell.
  switch (block) {
    case CompareBlock::Value:
      for (size_t c = 0; c < width; ++c) out = WriteValueCell(out, values[c], decimals);
      break;
    case CompareBlock::Difference:
      for (size_t c = 0; c < width; ++c) out = WriteValueCell(out, values[c] - against[c], decimals);
      break;
    case CompareBlock::Ratio:
      for (size_t c = 0; c < width; ++c) out = WriteCompareCell(out, CompareBlock::Ratio, values[c], against[c]);
      break;
  }
  AppendCell(text, label);
  text.append(line.data(), out);
  EndLine(text);
}

// One run of a compared table's rows, written once per shown block (those
// not shown stay empty), and the sums of its rows' cells and totals.
struct ComparedRows {
  std::array<std::string, kCompareBlocks> Texts;
  std::vector<int64_t> Totals;
};

// Rows firstRow up to endRow of the table of data set j against the base.
ComparedRows ComparedRowTexts(const ODStore& store, size_t j, const TableShape& shape, size_t firstRow, size_t endRow,
                              const ReportOptions& options, const ODTableSwitches& switches, const BaseTable& base,
                              TableScratch& s) {
  ComparedRows rows;
  const std::array<bool, kCompareBlocks>& show = options.Compare.Show;
  const size_t width = base.Width;
  // Room for lines of short numbers at once, rather than growing (and
  // copying) each text as it is written.
  const size_t guess = (endRow - firstRow) * (width * 8 + 32);
  for (size_t b = 0; b < kCompareBlocks; ++b) {
    if (!show[b]) continue;
    rows.Texts[b].reserve(guess);
    platform::AdviseHugePages(rows.Texts[b].data(), rows.Texts[b].capacity());
  }
  rows.Totals.assign(width, 0);
  std::vector<int64_t> line(width);
  ForEachTableRow(
      store, j, shape, switches, s,
      [&](size_t k, const int64_t* cells) {
        int64_t total = 0;
        for (size_t c = 0; c + 1 < width; ++c) {
          line[c] = cells[c];
          total += cells[c];
        }
        line[width - 1] = total;
        for (size_t c = 0; c < width; ++c) rows.Totals[c] += line[c];
        for (size_t b = 0; b < kCompareBlocks; ++b) {
          if (!show[b]) continue;
          AppendComparedLine(rows.Texts[b], static_cast<CompareBlock>(b), RowLabel(shape, k), line.data(),
                             base.Cells.data() + k * width, width, store.Decimals, s.Line);
        }
      },
      firstRow, endRow);
  return rows;
}

// Has the system bring in the room a large text has reserved, on a few
// threads, before it is written; a small text is not worth the threads.
void BringInRoom(std::string& text, int threads) {
  if (text.capacity() < kLargeText) return;
  platform::AdviseHugePages(text.data(), text.capacity());
  platform::PrefaultWritable(text.data(), text.capacity(), std::min(threads, kPrefaultThreads));
}

// The tables one after another, an empty line between them; each is
// released once it has been copied.
void JoinTables(std::vector<std::string>& tables, int threads, std::string& text) {
  size_t size = 0;
  for (const std::string& table : tables) size += table.size() + kCrLf.size();
  text.reserve(text.size() + size);
  BringInRoom(text, threads);
  for (size_t i = 0; i < tables.size(); ++i) {
    if (i > 0) text += kCrLf;
    text += tables[i];
    std::string().swap(tables[i]);  // the copy is made; hand the memory back at once
  }
}

// Every table against the base: the base's table first (one more table's
// work), then each data set's in runs of rows, so that every thread has a
// share even with fewer data sets than threads; each run is written once
// per shown block. The whole text is then laid out at once, in memory
// brought in beforehand, and the runs are copied into it on the threads:
// one thread touching that much fresh memory page by page (three blocks of
// ten 3,000 × 3,000 tables are 800 MB) would take longer than the tables
// take to write.
void WriteComparedTables(const ODStore& store, const TableShape& shape, const std::vector<size_t>& selected,
                         const ReportOptions& options, const ODTableSwitches& switches, int threads,
                         ReportResult& result) {
  const size_t tableRows = shape.Rows.size() + (switches.Others ? 1 : 0);
  // A few runs per thread, that a slow one holds up less; never runs of a
  // handful of rows.
  const size_t tables = std::max<size_t>(selected.size(), 1);
  const size_t wanted = (static_cast<size_t>(threads) * kRunsPerThread + tables - 1) / tables;
  const size_t runs = std::max<size_t>(1, std::min(wanted, tableRows / kMinRunRows));
  const size_t runRows = (tableRows + runs - 1) / runs;
  std::vector<ComparedRows> parts(selected.size() * runs);
  std::vector<TableScratch> scratch(TaskWorkers(threads, parts.size()));
  const BaseTable base = WorkOutBase(options.Compare, shape, switches, scratch.front());
  const size_t width = base.Width;
  RunTasks(threads, parts.size(), [&](size_t worker, size_t p) {
    const size_t first = std::min(tableRows, p % runs * runRows);
    const size_t end = std::min(tableRows, first + runRows);
    parts[p] = ComparedRowTexts(store, selected[p / runs], shape, first, end, options, switches, base, scratch[worker]);
  });

  std::vector<std::string> headings(selected.size());
  std::vector<std::vector<int64_t>> totals(selected.size(), std::vector<int64_t>(width, 0));
  size_t size = 0;
  for (size_t i = 0; i < selected.size(); ++i) {
    AppendTableHeading(headings[i], store.DataSets[selected[i]], shape, options, switches);
    for (size_t r = 0; r < runs; ++r) {
      const ComparedRows& part = parts[i * runs + r];
      for (size_t c = 0; c < width; ++c) totals[i][c] += part.Totals[c];
      for (const std::string& text : part.Texts) size += text.size();
    }
    // The heading and the 計 line of every block, and the empty line after.
    size += kCompareBlocks * (headings[i].size() + kMaxCompareCell * (width + 1) + kCrLf.size());
  }
  // Each block's title names every data set and the base.
  size_t names = options.Compare.BaseName().size();
  for (size_t j : selected) names += store.DataSets[j].Name.size() + kCrLf.size();
  size += kCompareBlocks * (names + kTitleRoom);
  result.Text.reserve(size);
  BringInRoom(result.Text, threads);

  struct Piece {
    size_t At;
    const std::string* Text;
  };
  std::vector<Piece> pieces;
  std::vector<char> line;
  WriteReportBlocks(store, selected, options.Compare, result, [&](std::string& text, CompareBlock block) {
    const size_t b = static_cast<size_t>(block);
    for (size_t i = 0; i < selected.size(); ++i) {
      if (i > 0) text += kCrLf;
      text += headings[i];
      for (size_t r = 0; r < runs; ++r) {
        const std::string& rows = parts[i * runs + r].Texts[b];
        pieces.push_back({text.size(), &rows});
        text.append(rows.size(), '\0');
      }
      AppendComparedLine(text, block, aggregation_texts::kTotal, totals[i].data(),
                         base.Cells.data() + tableRows * width, width, store.Decimals, line);
    }
  });
  RunTasks(threads, pieces.size(), [&](size_t, size_t p) {
    std::copy(pieces[p].Text->begin(), pieces[p].Text->end(), result.Text.begin() + static_cast<std::ptrdiff_t>(pieces[p].At));
  });
}

ReportResult BuildODTable(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                          const ReportOptions& options, const ODTableSwitches& switches) {
  ReportResult result;
  const TableShape shape = ShapeOf(lists, groups);
  if (shape.Rows.empty() || shape.Columns.empty()) {
    result.Warning = aggregation_texts::kNoOriginOrDestination;
    return result;
  }
  if (EntriesOverlap(shape.Rows) || EntriesOverlap(shape.Columns)) result.Notice = aggregation_texts::kOverlapNotice;

  const std::vector<size_t> selected = SelectedDataSets(store, options.SelectedDataSets);
  const int threads = std::clamp(options.Threads, 1, kMaxThreads);
  if (options.Compare.On()) {
    WriteComparedTables(store, shape, selected, options, switches, threads, result);
    result.Ok = true;
    return result;
  }
  std::vector<std::string> tables(selected.size());
  std::vector<TableScratch> scratch(TaskWorkers(threads, selected.size()));
  RunTasks(threads, selected.size(), [&](size_t worker, size_t i) {
    tables[i] = TableText(store, selected[i], shape, options, switches, scratch[worker]);
  });
  JoinTables(tables, threads, result.Text);
  result.Ok = true;
  return result;
}

}  // namespace

ReportResult SumODTable(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ReportOptions& options, const ODTableSwitches& switches) {
  return CatchMemoryExhaustion([&] { return BuildODTable(store, groups, lists, options, switches); });
}

}  // namespace corvane
