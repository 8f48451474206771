// Selection resolution and both reports on a store and a group table read
// from fuzzed bytes, with fuzzed ticks. The input is
//   OD file bytes, FF FE FD, group file bytes, FF FE FD, tick bytes
// (a missing part is empty). The first two tick bytes are the options; the
// rest, repeated as often as needed, tick data sets and list entries bit by
// bit. The selection and every value are compared with the rules written
// out plainly; the text of every report must end in CR LF. The first tick
// byte's top bits may ask for the decimals mode (1 … 6 decimals): the sums
// are then made exactly in millionths and each rounded once as written.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/list_contents.h"
#include "aggregation/od_table.h"
#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "core/formats/group_reader.h"
#include "core/formats/od_reader.h"
#include "core/store/group_table.h"
#include "fuzz_check.h"
#include "store_checks.h"

namespace {

// FF and FE occur nowhere in valid UTF-8, so a UTF-8 file part is never cut short by its own text.
constexpr std::string_view kMarker = "\xFF\xFE\xFD";

// Cuts at the first marker and moves `rest` past it: for AB, marker, CD the find gives 2, the part
// is AB and `rest` restarts at offset 5. Without a marker `at` is npos, so the part is all that
// was left and later parts come out empty. Both are views into the fuzzer's input, nothing is
// copied.
std::string_view TakePart(std::string_view& rest) {
  const size_t at = rest.find(kMarker);
  std::string_view part = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + kMarker.size());
  return part;
}

// Bits from the tick bytes, round and round; all false when there are none.
class Bits {
 public:
  explicit Bits(std::string_view bytes) : bytes_(bytes) {}
  bool Next() {
    // Also keeps the modulo below from dividing by zero.
    if (bytes_.empty()) return false;
    // Lowest bit first, then the next byte, wrapping at the end: A5 5A gives 1 0 1 0 0 1 0 1, then
    // 0 1 0 1 1 0 1 0, then A5 again.
    const auto byte = static_cast<unsigned char>(bytes_[(bit_ / 8) % bytes_.size()]);
    const bool on = (byte >> (bit_ % 8)) & 1;
    ++bit_;
    return on;
  }

 private:
  std::string_view bytes_;
  size_t bit_ = 0;
};

// Draws one bit per text, so Ticked is as long as Texts. `bits` is taken by reference: each call
// goes on where the last one stopped, which makes the order of the calls part of the input format.
corvane::ListSnapshot Tick(const std::vector<std::string>& texts, Bits& bits) {
  corvane::ListSnapshot list;
  list.Texts = texts;
  for (size_t i = 0; i < texts.size(); ++i) list.Ticked.push_back(bits.Next());
  return list;
}

// The plain form of ResolveSelection: ticked zones in list order, then the members of ticked
// groups that are not there yet. The label joins the ticked texts, group names and not their
// members, with ":". Both outputs are appended to, so they must come in empty.
void ResolvePlainly(const corvane::ListSnapshot& zones, const corvane::ListSnapshot& groupList,
                    const corvane::GroupTable& groups, std::vector<std::string>& names, std::string& label) {
  for (size_t i = 0; i < zones.Texts.size(); ++i) {
    if (!zones.Ticked[i]) continue;
    names.push_back(zones.Texts[i]);
    // The test is on the label, not on the count of entries: ticked texts "" and "A" give "A", not
    // ":A".
    if (!label.empty()) label += ":";
    label += zones.Texts[i];
  }
  for (size_t j = 0; j < groupList.Texts.size(); ++j) {
    if (!groupList.Ticked[j]) continue;
    if (!label.empty()) label += ":";
    label += groupList.Texts[j];
    // A ticked entry past the table's groups, such as the stale ones added below, stays in the
    // label but brings no zones; Member is not asked about a group that the table lacks.
    if (j >= static_cast<size_t>(groups.GroupCount())) continue;
    for (int32_t z = 0; z < groups.GroupZoneCount(); ++z) {
      if (!groups.Member(static_cast<int32_t>(j), z)) continue;
      const std::string& name = groups.GroupZoneNames[static_cast<size_t>(z)];
      bool present = false;
      // Looks through ticked zones and the members of earlier groups alike. A zone ticked itself
      // and also held by a group would otherwise stand twice in the names and be summed twice.
      for (const std::string& other : names) present = present || other == name;
      if (!present) names.push_back(name);
    }
  }
}

// Gives one index per name, in the same order, with -1 for a name the data set lacks. The search
// is in the column names, yet the sums below use the result for rows too, so they rely on rows and
// columns holding the zones in one order.
std::vector<int32_t> FindPlainly(const corvane::ODStore& store, const corvane::DataSetInfo& d,
                                 const std::vector<std::string>& names) {
  std::vector<int32_t> indexes;
  for (const std::string& name : names) {
    int32_t found = -1;
    for (int32_t k = 0; k < d.ColCount && found < 0; ++k) {
      if (store.ColNames[static_cast<size_t>(d.ColNameStart + k)] == name) found = k;
    }
    indexes.push_back(found);
  }
  return indexes;
}

// n separators give n + 1 parts, so "a\r\nb\r\n" gives "a", "b" and an empty last part. The
// separator must not be empty, or `start` would never move on.
std::vector<std::string> SplitText(const std::string& text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The data lines of a report that gave true: one per selected data set,
// each with the name cell (when on) and then the ticked values.
void CheckDataLines(const std::string& text, size_t headingLines, const corvane::ODStore& store,
                    const corvane::ReportOptions& options, const std::vector<std::vector<int64_t>>& expected,
                    bool valuesKnown) {
  FUZZ_CHECK(corvane::fuzz::EndsInCrLf(text));
  std::vector<std::string> lines = SplitText(text, "\r\n");
  // The empty part after the final CR LF is no line; it goes before the lines are counted.
  FUZZ_CHECK(lines.back().empty());
  lines.pop_back();
  FUZZ_CHECK(lines.size() == headingLines + expected.size());
  size_t j = 0;
  for (size_t k = 0; k < expected.size(); ++k, ++j) {
    while (!options.SelectedDataSets[j]) ++j;
    const std::string& line = lines[headingLines + k];
    std::string want = options.NameColumn ? store.DataSets[j].Name : std::string();
    // For a store that was not accepted there are no expected sums, so only the name at the start
    // of the line is held to.
    if (!valuesKnown) {
      FUZZ_CHECK(line.compare(0, want.size(), want) == 0);
      continue;
    }
    for (int64_t value : expected[k]) {
      // The tab is left out only before the first value of a line without a name column. With the
      // column on, even an empty name is followed by a tab.
      want += (want.empty() && !options.NameColumn ? "" : "\t") + corvane::fuzz::ValueText(store, value);
    }
    FUZZ_CHECK(line == want);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view odBytes = TakePart(rest);
  const std::string_view groupBytes = TakePart(rest);
  // Not cut any further, so later markers count as tick bytes.
  const std::string_view tickBytes = rest;

  // Without option bytes the defaults apply: 0x03 turns on the name column and the first OD value
  // in whole-number mode, 0x1F all five in/out values on one thread.
  const unsigned char o0 = tickBytes.size() > 0 ? static_cast<unsigned char>(tickBytes[0]) : 0x03;
  const unsigned char o1 = tickBytes.size() > 1 ? static_cast<unsigned char>(tickBytes[1]) : 0x1F;
  corvane::ReadOptions mode;
  // The top three bits give 0 to 7, and a number above kMaxDecimals falls back to 0; 0x40 asks for
  // 2 decimals.
  mode.Decimals = (o0 >> 5) <= corvane::kMaxDecimals ? o0 >> 5 : 0;

  corvane::ODStore store;
  corvane::MemoryByteSource odSource(odBytes);
  const corvane::ReadResult odOutcome = corvane::ReadODSource(odSource, store, mode);
  corvane::fuzz::CheckODStore(store, odOutcome);
  corvane::GroupTable groups;
  corvane::MemoryByteSource groupSource(groupBytes);
  corvane::fuzz::CheckGroupTable(groups, corvane::ReadGroupDefSource(groupSource, groups));

  // The two option bytes are not used again as ticks. With no byte after them a fixed pattern
  // steps in, so that an input of bare files still ticks something.
  Bits bits(tickBytes.size() > 2 ? tickBytes.substr(2) : std::string_view("\xA5\x5A", 2));
  corvane::ReportOptions options;
  options.NameColumn = o0 & 1;
  for (size_t k = 0; k < 3; ++k) options.ODValues[k] = (o0 >> (k + 1)) & 1;
  for (size_t k = 0; k < 5; ++k) options.InOutValues[k] = (o1 >> k) & 1;
  // Bits 5 and 6 give 1 to 4 threads and also set the two OD table switches below, so both
  // switches on goes with 4 threads.
  options.Threads = 1 + ((o1 >> 5) & 3);  // every thread count gives the same report
  const bool staleGroups = (o0 >> 4) & 1;  // group lists left from an earlier table

  const corvane::ListContents contents = corvane::BuildListContents(store, groups);
  FUZZ_CHECK(contents.DataSetNames.size() == static_cast<size_t>(store.DataSetCount()));
  FUZZ_CHECK(contents.GroupNames == groups.GroupNames);
  for (const std::string& name : contents.ZoneNames) {
    size_t times = 0;
    // The name meets itself once, so a count of 1 means no duplicate. ResolvePlainly relies on
    // this, as it adds ticked zones without looking for repeats.
    for (const std::string& other : contents.ZoneNames) times += other == name;
    FUZZ_CHECK(times == 1);
  }
  // Bits are drawn for data sets, origin zones, origin groups, destination zones and destination
  // groups, in that order; another order would give saved inputs a different meaning.
  for (int32_t j = 0; j < store.DataSetCount(); ++j) options.SelectedDataSets.push_back(bits.Next());
  std::vector<std::string> groupTexts = contents.GroupNames;
  // Two entries beyond the table's groups, one of them empty, as a list would show that was not
  // refreshed after a new table was read.
  if (staleGroups) groupTexts.insert(groupTexts.end(), {"old", ""});
  corvane::SelectionLists lists;
  lists.OriginZones = Tick(contents.ZoneNames, bits);
  lists.OriginGroups = Tick(groupTexts, bits);
  lists.DestZones = Tick(contents.ZoneNames, bits);
  lists.DestGroups = Tick(groupTexts, bits);

  const corvane::Selection selection = corvane::ResolveSelection(lists, groups);
  corvane::Selection plain;
  ResolvePlainly(lists.OriginZones, lists.OriginGroups, groups, plain.OriginNames, plain.OriginLabel);
  ResolvePlainly(lists.DestZones, lists.DestGroups, groups, plain.DestNames, plain.DestLabel);
  FUZZ_CHECK(selection.OriginNames == plain.OriginNames && selection.OriginLabel == plain.OriginLabel);
  FUZZ_CHECK(selection.DestNames == plain.DestNames && selection.DestLabel == plain.DestLabel);
  FUZZ_CHECK(selection.OriginCount() == static_cast<int32_t>(plain.OriginNames.size()));
  FUZZ_CHECK(selection.DestCount() == static_cast<int32_t>(plain.DestNames.size()));
  for (int32_t j = 0; j < store.DataSetCount(); ++j) {
    const corvane::DataSetInfo& d = store.DataSets[static_cast<size_t>(j)];
    FUZZ_CHECK(corvane::FindZoneIndexes(store, j, selection.OriginNames, selection.OriginCount()) ==
               FindPlainly(store, d, selection.OriginNames));
    FUZZ_CHECK(corvane::FindZoneIndexes(store, j, selection.DestNames, selection.DestCount()) ==
               FindPlainly(store, d, selection.DestNames));
  }

  // The sums as the two reports define them. Only a store that passed the
  // checks reaches a report in the program; on any other the reports must
  // still stay inside the store.
  const bool checked = odOutcome.Ok();
  // Both get an entry for each ticked data set, left empty when the store was not accepted,
  // because their size also tells how many lines and tables to expect.
  std::vector<std::vector<int64_t>> odValues, inOutValues;
  for (int32_t j = 0; j < store.DataSetCount(); ++j) {
    if (!options.SelectedDataSets[static_cast<size_t>(j)]) continue;
    const corvane::DataSetInfo& d = store.DataSets[static_cast<size_t>(j)];
    std::vector<int64_t> od, inOut;
    if (checked) {
      const std::vector<int32_t> origins = FindPlainly(store, d, selection.OriginNames);
      const std::vector<int32_t> dests = FindPlainly(store, d, selection.DestNames);
      int64_t there = 0, back = 0;
      for (int32_t r : origins) {
        for (int32_t c : dests) {
          // A name this data set lacks adds nothing, and -1 must not reach CellOf.
          if (r < 0 || c < 0) continue;
          there += corvane::fuzz::CellOf(store, d, r, c);
          back += corvane::fuzz::CellOf(store, d, c, r);
        }
      }
      // With 5 from origin to destination and 8 the other way, the three values are 5, 8 and 3.
      const int64_t all[3] = {there, back, back - there};
      for (size_t k = 0; k < 3; ++k) {
        if (options.ODValues[k]) od.push_back(all[k]);
      }
      // Has RowCount flags but is asked about columns too, which works because an accepted data
      // set is square.
      std::vector<bool> inSelection(static_cast<size_t>(d.RowCount), false);
      for (int32_t r : origins) {
        if (r >= 0) inSelection[static_cast<size_t>(r)] = true;
      }
      // In order: flow in from outside the selection, flow out of it, in minus out, own-zone
      // flows, and flows between selected zones. With zones 0 and 1 selected, cells (2,0)=4,
      // (0,2)=1, (0,1)=6, (1,0)=2 and an own-zone flow of 3 in zone 0, the rest zero, they are 4,
      // 1, 3, 3 and 8.
      int64_t totals[5] = {0, 0, 0, 0, 0};
      for (int32_t o : origins) {
        if (o < 0) continue;
        for (int32_t r = 0; r < d.RowCount; ++r) {
          if (!inSelection[static_cast<size_t>(r)]) totals[0] += corvane::fuzz::CellOf(store, d, r, o);
        }
        for (int32_t c = 0; c < d.ColCount; ++c) {
          if (!inSelection[static_cast<size_t>(c)]) totals[1] += corvane::fuzz::CellOf(store, d, o, c);
        }
        totals[3] += corvane::fuzz::IntraOf(store, d, o);
        for (int32_t c = 0; c < d.RowCount; ++c) {
          if (inSelection[static_cast<size_t>(c)]) totals[4] += corvane::fuzz::CellOf(store, d, o, c);
        }
      }
      totals[2] = totals[0] - totals[1];
      for (size_t k = 0; k < 5; ++k) {
        if (options.InOutValues[k]) inOut.push_back(totals[k]);
      }
    }
    odValues.push_back(od);
    inOutValues.push_back(inOut);
  }

  // Every report the same, word for word, over the store kept in the
  // other form: every data set sparse, or every other one.
  const corvane::ODTableSwitches switches{static_cast<bool>((o1 >> 5) & 1), static_cast<bool>((o1 >> 6) & 1)};
  if (checked) {
    corvane::ODStore other = store;
    std::vector<bool> sparse(store.DataSets.size());
    // With the top bit clear the even places turn sparse, 0 and 2 of three, so both forms stand
    // side by side in one store.
    for (size_t j = 0; j < sparse.size(); ++j) sparse[j] = (o1 >> 7) != 0 || j % 2 == 0;
    corvane::SetStoreForms(other, sparse);
    corvane::fuzz::CheckODStore(other, odOutcome);
    corvane::fuzz::CheckSameCells(other, store);
    auto same = [](const corvane::ReportResult& a, const corvane::ReportResult& b) {
      FUZZ_CHECK(a.Ok == b.Ok && a.Text == b.Text && a.Warning == b.Warning && a.Notice == b.Notice);
    };
    corvane::ReportOptions against = options;
    against.Compare.Base = &store;
    corvane::ReportOptions otherAgainst = options;
    otherAgainst.Compare.Base = &other;
    corvane::ReportOptions areas = options;
    areas.EachArea = true;
    for (const corvane::ReportOptions* o : {&options, &against, &areas}) {
      // The options are told apart by address, hence the loop over pointers. In the comparing case
      // each store is set against itself, so the base has the other form too.
      const corvane::ReportOptions& mine = o == &against ? otherAgainst : *o;
      same(corvane::SumODFlows(other, groups, lists, mine), corvane::SumODFlows(store, groups, lists, *o));
      same(corvane::SumInOutFlows(other, groups, lists, mine), corvane::SumInOutFlows(store, groups, lists, *o));
      same(corvane::SumODTable(other, groups, lists, mine, switches), corvane::SumODTable(store, groups, lists, *o, switches));
    }
  }

  const corvane::ReportResult odReport = corvane::SumODFlows(store, groups, lists, options);
  // Counts resolved names, not ticks: a lone tick on a stale group leaves no zone and warns here,
  // while the OD table below goes by the ticks. A missing selection is reported before missing
  // values, and the name column alone is enough for a report.
  if (selection.OriginCount() == 0 || selection.DestCount() == 0) {
    FUZZ_CHECK(!odReport.Ok && odReport.Warning == "発地・着地を指定してください。");
  } else if (!options.NameColumn && !options.ODValues[0] && !options.ODValues[1] && !options.ODValues[2]) {
    FUZZ_CHECK(!odReport.Ok && odReport.Warning == "集計値を選択してください。");
  } else {
    FUZZ_CHECK(odReport.Ok && odReport.Warning.empty());
    CheckDataLines(odReport.Text, 1, store, options, odValues, checked);
  }
  if (!odReport.Ok) FUZZ_CHECK(odReport.Text.empty());

  const corvane::ReportResult inOutReport = corvane::SumInOutFlows(store, groups, lists, options);
  const bool anyInOut = options.InOutValues[0] || options.InOutValues[1] || options.InOutValues[2] ||
                        options.InOutValues[3] || options.InOutValues[4];
  // Destinations play no part in this report, so only a missing origin warns.
  if (selection.OriginCount() == 0) {
    FUZZ_CHECK(!inOutReport.Ok && inOutReport.Warning == "発地を指定してください。");
  } else if (!options.NameColumn && !anyInOut) {
    FUZZ_CHECK(!inOutReport.Ok && inOutReport.Warning == "集計値を選択してください。");
  } else {
    FUZZ_CHECK(inOutReport.Ok && inOutReport.Warning.empty());
    // This report has one heading line with the name column and two without it.
    CheckDataLines(inOutReport.Text, options.NameColumn ? 1 : 2, store, options, inOutValues, checked);
  }
  if (!inOutReport.Ok) FUZZ_CHECK(inOutReport.Text.empty());

  // Against the first data set: the same warnings, and the value block is
  // the plain report; one line per area warns as the one area does.
  if (store.DataSetCount() > 0) {
    corvane::ReportOptions compared = options;
    compared.Compare.Base = &store;
    for (const auto* plain : {&odReport, &inOutReport}) {
      const corvane::ReportResult r = plain == &odReport ? corvane::SumODFlows(store, groups, lists, compared)
                                                         : corvane::SumInOutFlows(store, groups, lists, compared);
      FUZZ_CHECK(r.Ok == plain->Ok && r.Warning == plain->Warning);
      if (!r.Ok) continue;
      FUZZ_CHECK(r.Blocks.size() == 3 && r.Text.substr(r.Blocks[0].Start, r.Blocks[0].Size) == plain->Text);
      FUZZ_CHECK(corvane::fuzz::EndsInCrLf(r.Text));
    }
    // Starts again from the plain options, which drops the comparison base.
    compared = options;
    compared.EachArea = true;
    const corvane::ReportResult areas = corvane::SumInOutFlows(store, groups, lists, compared);
    FUZZ_CHECK(areas.Ok == inOutReport.Ok && areas.Warning == inOutReport.Warning);
    if (areas.Ok && !areas.Text.empty()) FUZZ_CHECK(corvane::fuzz::EndsInCrLf(areas.Text));
  }

  // The OD table: one table per selected data set, one empty line between
  // them. With 「その他」 every zone stands in some row and some column, so
  // without overlaps each grand total is the whole matrix, own-zone flows
  // included when they are on.
  const corvane::ReportResult table = corvane::SumODTable(store, groups, lists, options, switches);
  auto anyTicked = [](const corvane::ListSnapshot& list) {
    for (bool t : list.Ticked) {
      if (t) return true;
    }
    return false;
  };
  if (!(anyTicked(lists.OriginZones) || anyTicked(lists.OriginGroups)) ||
      !(anyTicked(lists.DestZones) || anyTicked(lists.DestGroups))) {
    FUZZ_CHECK(!table.Ok && table.Warning == "発地・着地を指定してください。" && table.Text.empty());
    return 0;
  }
  FUZZ_CHECK(table.Ok);
  const std::vector<std::string> tables = SplitText(table.Text, "\r\n\r\n");
  // The blank line stands only between tables, so n tables split into n parts; an empty text still
  // splits into one empty part, hence the minimum of 1.
  FUZZ_CHECK(tables.size() == std::max<size_t>(odValues.size(), 1));
  if (odValues.empty()) {
    FUZZ_CHECK(table.Text.empty());
    return 0;
  }
  FUZZ_CHECK(corvane::fuzz::EndsInCrLf(table.Text));
  const bool overlap = !table.Notice.empty();
  // The grand total equals the whole matrix only when the other zones are shown and no zone is
  // counted twice; a notice is taken as the sign of an overlap.
  if (!checked || !switches.Others || overlap) return 0;
  size_t k = 0;
  for (int32_t j = 0; j < store.DataSetCount(); ++j) {
    if (!options.SelectedDataSets[static_cast<size_t>(j)]) continue;
    const corvane::DataSetInfo& d = store.DataSets[static_cast<size_t>(j)];
    int64_t whole = 0;
    for (int32_t r = 0; r < d.RowCount; ++r) {
      for (int32_t c = 0; c < d.ColCount; ++c) whole += corvane::fuzz::CellOf(store, d, r, c);
      if (switches.OwnZoneFlows) whole += corvane::fuzz::IntraOf(store, d, r);
    }
    const std::string& text = tables[k++];
    // The last table keeps its final CR LF, which begins at size - 2; searching from size - 3
    // steps over it and finds the start of the last line. The tables before it lost theirs in the
    // split.
    const size_t lastLine = text.rfind("\r\n", text.size() - 3);
    // Four bytes: the heading character takes three in UTF-8 and the tab one.
    FUZZ_CHECK(text.compare(lastLine == std::string::npos ? 0 : lastLine + 2, 4, "計\t") == 0);
    const size_t lastTab = text.rfind('\t');
    // The grand total is the last cell of the last line. `k` has already moved on, so it equals
    // the number of tables at the last one, the only one still ending in CR LF.
    FUZZ_CHECK(text.substr(lastTab + 1) == corvane::fuzz::ValueText(store, whole) + (k == tables.size() ? "\r\n" : ""));
  }
  return 0;
}
