// Reports in the decimals mode. The definition restated: a report of
// values kept exactly is the same report of whole numbers of millionths,
// each of its numbers rounded once, half to even, to N decimals; ratios are
// those of the same values. Every report, with and without a base, on any
// thread count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aggregation/report_request.h"
#include "core/text/decimal_text.h"
#include "test_stores.h"

namespace corvane {
namespace {

using corvane::testing::GroupsOf;
using corvane::testing::Ticked;

// Cells in millionths: each under 2^31, so that a store of whole numbers
// holds them too.
const std::vector<std::vector<int64_t>> kYears[] = {
    {{1250000, 333333, 5, 2000000}, {15, 250001, 0, 1}, {999999, 3500000, 1234567, 7}, {0, 50, 2500000, 12}},
    {{0, 1, 2, 3}, {350000, 450000, 550000, 650000}, {1500000, 2500000, 0, 4}, {5, 500000, 0, 99999999}},
};
const char* const kZones[] = {"A", "B", "C", "D"};

// The data sets as a matrix file, the cells written by `cell`.
template <typename Cell>
std::string MatrixText(Cell cell) {
  std::string text;
  for (size_t y = 0; y < std::size(kYears); ++y) {
    if (y > 0) text += "\r\n";
    text += "Y" + std::to_string(y) + ",A,B,C,D\r\n";
    for (size_t r = 0; r < 4; ++r) {
      text += kZones[r];
      for (size_t c = 0; c < 4; ++c) text += "," + cell(kYears[y][r][c]);
      text += "\r\n";
    }
  }
  return text;
}

ODStore Read(const std::string& text, int decimals) {
  ODStore store;
  MemoryByteSource source(text);
  ReadOptions options;
  options.Decimals = decimals;
  const ReadResult outcome = ReadODSource(source, store, options);
  EXPECT_TRUE(outcome.Ok()) << outcome.Message;
  return store;
}

// Every cell that is a whole number written again as millionths with N decimals.
std::string AsDecimals(const std::string& text, int decimals) {
  std::string out, cell;
  auto flush = [&] {
    const bool whole = !cell.empty() && cell.find_first_not_of("-0123456789") == std::string::npos &&
                       cell.find_first_of("0123456789") != std::string::npos;
    out += whole ? DecimalText(std::stoll(cell), decimals) : cell;
    cell.clear();
  };
  for (char c : text) {
    if (c == '\t' || c == '\r' || c == '\n') {
      flush();
      out += c;
    } else {
      cell += c;
    }
  }
  flush();
  return out;
}

TEST(DecimalsReportTest, EveryReportIsTheWholeReportOfMillionthsRoundedOnce) {
  const ODStore whole = Read(MatrixText([](int64_t micros) { return std::to_string(micros); }), 0);
  const GroupTable groups = GroupsOf("zone,N,S\r\nA,1,\r\nB,1,1\r\nC,,1\r\nD,,\r\n");
  for (int decimals : {1, 2, 6}) {
    const ODStore kept = Read(MatrixText([](int64_t micros) { return DecimalText(micros, 6); }), decimals);
    ReportRequest request;
    request.ODFileLoaded = true;
    request.Lists.OriginZones = Ticked({"A", "B", "C", "D"}, {"A", "C"});
    request.Lists.OriginGroups = Ticked({"N", "S"}, {"N", "S"});
    request.Lists.DestZones = Ticked({"A", "B", "C", "D"}, {"B", "D"});
    request.Lists.DestGroups = Ticked({"N", "S"}, {"S"});
    request.Options.ODValues = {true, true, true};
    request.Options.InOutValues = {true, true, true, true, true};
    request.Options.SelectedDataSets = {true, true};
    for (ReportMethod method : {ReportMethod::OD, ReportMethod::InOut, ReportMethod::ODTable}) {
      for (bool eachArea : {false, true}) {
        for (bool compared : {false, true}) {
          for (int threads : {1, 3}) {
            SCOPED_TRACE(std::to_string(decimals) + " decimals, method " + std::to_string(static_cast<int>(method)) +
                         (eachArea ? ", each area" : "") + (compared ? ", against Y0" : "") + ", " +
                         std::to_string(threads) + " threads");
            request.Method = method;
            request.Options.EachArea = eachArea;
            request.Options.Threads = threads;
            request.Table.Others = eachArea;  // the OD table with and without 「その他」
            request.Options.Compare = Comparison();
            if (compared) request.Options.Compare.Base = &whole;
            const ReportResult want = MakeReport(whole, groups, request);
            if (compared) request.Options.Compare.Base = &kept;
            const ReportResult got = MakeReport(kept, groups, request);
            ASSERT_TRUE(want.Ok) << want.Warning;
            ASSERT_TRUE(got.Ok) << got.Warning;
            EXPECT_EQ(got.Text, AsDecimals(want.Text, decimals));
            EXPECT_EQ(got.Notice, want.Notice);
          }
        }
      }
    }
  }
}

TEST(DecimalsReportTest, HalvesGoToTheEvenNeighbourOnceTheSumIsMade) {
  // 0.25 and 0.05 alone are halves and go down to the even 0.2 and 0.0; the
  // totals 0.5, 0.3 and 0.55 (to 0.6) come from the exact values, never from
  // parts already rounded.
  const ODStore store = Read("Y,A,B,C\r\nA,0,0.25,0.25\r\nB,0.35,0,0.05\r\nC,0,0,0\r\n", 1);
  ReportRequest request;
  request.ODFileLoaded = true;
  request.Method = ReportMethod::ODTable;
  request.Lists.OriginZones = Ticked({"A", "B", "C"}, {"A", "B"});
  request.Lists.DestZones = Ticked({"A", "B", "C"}, {"B", "C"});
  request.Options.SelectedDataSets = {true};
  const ReportResult table = MakeReport(store, GroupTable(), request);
  ASSERT_TRUE(table.Ok) << table.Warning;
  EXPECT_EQ(table.Text,
            "Y\tB\tC\t計\r\n"
            "A\t0.2\t0.2\t0.5\r\n"
            "B\t0.0\t0.0\t0.0\r\n"
            "計\t0.2\t0.3\t0.6\r\n");
}

}  // namespace
}  // namespace corvane
