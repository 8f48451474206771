/*
 * Checks which names BuildListContents draws from a store and a group table: data set and group
 * names as they stand, zone names once each and from the store alone. The inputs are short file
 * texts that the helpers of test_stores.h turn into stores and tables.
 */
#include "aggregation/list_contents.h"

#include <gtest/gtest.h>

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
