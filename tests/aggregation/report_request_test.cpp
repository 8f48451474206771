#include "aggregation/report_request.h"

#include <gtest/gtest.h>

#include "test_stores.h"

namespace corvane {
namespace {

using corvane::testing::StoreOf;
using corvane::testing::Ticked;
using Names = std::vector<std::string>;

// H1 over A, B, C: A→B 5, A→C 2, B→A 3, C→A 1; H2: A→B 1.
const char* const kFile = "H1,A,B,C\r\nA,0,5,2\r\nB,3,0,0\r\nC,1,0,0\r\n\r\nH2,A,B,C\r\nA,0,1,0\r\nB,0,0,0\r\nC,0,0,0\r\n";

TEST(ReportRequestTest, ChecksInOrderThenTheChosenReport) {
  const ODStore store = StoreOf(kFile);
  const Names zones = {"A", "B", "C"};
  struct Case {
    const char* name;
    ReportMethod method;
    bool odFileLoaded;
    std::vector<bool> dataSets;
    Names origins, dests;
    bool reportStarts;  // the checks passed and the report ran
    bool ok;
    std::string textOrWarning;
    ODTableSwitches table{};
  } cases[] = {
      // no OD file comes first, even with nothing selected and nothing ticked
      {"no OD file", ReportMethod::OD, false, {false, false}, {}, {}, false, false, "OD行列ファイルを選択してください。"},
      // a rejected file's data sets may still be listed and selected
      {"no OD file, data sets selected", ReportMethod::OD, false, {true, true}, {"A"}, {"B"}, false, false,
       "OD行列ファイルを選択してください。"},
      // no data set comes before the report's own warnings
      {"no data set", ReportMethod::OD, true, {false, false}, {}, {}, false, false, "処理データセットを選択してください。"},
      {"no data set entries at all", ReportMethod::InOut, true, {}, {"A"}, {}, false, false,
       "処理データセットを選択してください。"},
      {"origin-destination warning", ReportMethod::OD, true, {true, false}, {"A"}, {}, true, false,
       "発地・着地を指定してください。"},
      {"inflow-outflow warning", ReportMethod::InOut, true, {true, false}, {}, {"A"}, true, false,
       "発地を指定してください。"},
      {"origin-destination report", ReportMethod::OD, true, {true, true}, {"A"}, {"B", "C"}, true, true,
       "\tA→B:C\r\nH1\t7\r\nH2\t1\r\n"},
      // the destinations do not count in this method
      {"inflow-outflow report", ReportMethod::InOut, true, {false, true}, {"A"}, {"B"}, true, true, "A\r\nH2\r\n"},
      {"OD table, no data set", ReportMethod::ODTable, true, {false, false}, {"A"}, {"B"}, false, false,
       "処理データセットを選択してください。"},
      {"OD table warning", ReportMethod::ODTable, true, {true, true}, {}, {"A"}, true, false,
       "発地・着地を指定してください。"},
      {"OD table", ReportMethod::ODTable, true, {true, true}, {"A"}, {"B"}, true, true,
       "H1\tB\t計\r\nA\t5\t5\r\n計\t5\t5\r\n\r\nH2\tB\t計\r\nA\t1\t1\r\n計\t1\t1\r\n"},
      // the table's own switches come with the request
      {"OD table with others", ReportMethod::ODTable, true, {false, true}, {"A"}, {"B"}, true, true,
       "H2\tB\tその他\t計\r\nA\t1\t0\t1\r\nその他\t0\t0\t0\r\n計\t1\t0\t1\r\n", {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRequest request;
    request.Method = c.method;
    request.ODFileLoaded = c.odFileLoaded;
    request.Table = c.table;
    request.Options.SelectedDataSets = c.dataSets;
    request.Lists.OriginZones = Ticked(zones, c.origins);
    request.Lists.DestZones = Ticked(zones, c.dests);
    int starts = 0;
    const ReportResult result = MakeReport(store, GroupTable(), request, [&] { ++starts; });
    EXPECT_EQ(starts, c.reportStarts ? 1 : 0);
    EXPECT_EQ(result.Ok, c.ok);
    EXPECT_EQ(c.ok ? result.Text : result.Warning, c.textOrWarning);
    EXPECT_EQ(c.ok ? result.Warning : result.Text, "");
  }
}

}  // namespace
}  // namespace corvane
