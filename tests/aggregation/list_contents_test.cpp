#include "aggregation/list_contents.h"

#include <gtest/gtest.h>

#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "core/formats/long_table_reader.h"
#include "test_stores.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using corvane::testing::GroupsOf;
using corvane::testing::StoreOf;

TEST(ListContentsTest, ZonesAreDistinctRowNamesInOrderOfFirstAppearance) {
  const ODStore store = StoreOf(
      "A,1,2,3\r\n1,0,0,0\r\n2,0,0,0\r\n3,0,0,0\r\n\r\n"
      "B,3,4,1\r\n3,0,0,0\r\n4,0,0,0\r\n1,0,0,0\r\n\r\n"
      // Case and a blank kept inside quotes make different names.
      "A,z,Z,\"z \"\r\nz,0,0,0\r\nZ,0,0,0\r\n\"z \",0,0,0\r\n");
  const ListContents lists = BuildListContents(store, GroupsOf("h,North,,North\r\n"));
  // The third data set repeats the name A and still gets its own entry, so the list stays one
  // entry per data set.
  EXPECT_EQ(lists.DataSetNames, (Names{"A", "B", "A"}));
  EXPECT_EQ(lists.ZoneNames, (Names{"1", "2", "3", "4", "z", "Z", "z "}));
  // Group names are not compared with one another.
  EXPECT_EQ(lists.GroupNames, (Names{"North", "", "North"}));
}

// A long table of code and name columns: 池田町 is two towns, 中央区 one,
// 99999 has no name. 01101→01102 5, 01102→01101 3, 13101→01101 7,
// 01101→99999 2.
ODStore LabelledStore() {
  MemoryByteSource source(
      "発地コード,発地名,着地コード,着地名,トリップ数\r\n01101,池田町,01102,中央区,5\r\n01102,中央区,01101,池田町,3\r\n"
      "13101,池田町,01101,池田町,7\r\n01101,池田町,99999,,2\r\n");
  ODStore store;
  EXPECT_TRUE(ReadLongTableSource(source, store, LongLayout::Auto, LongColumnChoice()).Ok());
  return store;
}

// The lists show the names, with the code where two zones share one; a
// name, the text shown and the code all find the zone, a shared name none.
TEST(ListContentsTest, ZonesOfALongTableAreShownByTheirNames) {
  const ODStore store = LabelledStore();
  const ListContents lists = BuildListContents(store, GroupTable());
  EXPECT_EQ(lists.ZoneNames, (Names{"01101", "01102", "13101", "99999"}));
  EXPECT_EQ(lists.ZoneTexts, (Names{"池田町（01101）", "中央区", "池田町（13101）", "99999"}));
  EXPECT_EQ(FindZoneIndexes(store, 0, {"中央区", "池田町（13101）", "01101", "池田町", "99999", "港区"}, 6),
            (std::vector<int32_t>{1, 2, 0, -1, 3, -1}));
  // A report of the lists' texts names the zones by them.
  SelectionLists selection;
  selection.OriginZones = corvane::testing::Ticked(lists.ZoneTexts, {"池田町（01101）", "池田町（13101）"});
  selection.DestZones = corvane::testing::Ticked(lists.ZoneTexts, {"中央区"});
  ReportOptions options;
  options.SelectedDataSets = {true};
  const ReportResult report = SumODFlows(store, GroupTable(), selection, options);
  ASSERT_TRUE(report.Ok) << report.Warning;
  EXPECT_EQ(report.Text, "\t池田町（01101）:池田町（13101）→中央区\r\nトリップ数\t5\r\n");
}

TEST(ListContentsTest, EmptyStoresGiveEmptyLists) {
  const ListContents lists = BuildListContents(ODStore(), GroupTable());
  EXPECT_TRUE(lists.DataSetNames.empty());
  EXPECT_TRUE(lists.ZoneNames.empty());
  EXPECT_TRUE(lists.GroupNames.empty());
}

TEST(ListContentsTest, GroupsWithoutAnOdFile) {
  const ListContents lists = BuildListContents(ODStore(), GroupsOf("h,A,B\r\nZ1,1,1\r\n"));
  EXPECT_TRUE(lists.ZoneNames.empty());
  EXPECT_EQ(lists.GroupNames, (Names{"A", "B"}));
}

}  // namespace
}  // namespace corvane
