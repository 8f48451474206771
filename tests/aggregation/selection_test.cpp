#include "aggregation/selection.h"

#include <gtest/gtest.h>

#include "test_stores.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using Indexes = std::vector<int32_t>;
using corvane::testing::GroupsOf;
using corvane::testing::StoreOf;
using corvane::testing::Ticked;

const Names kZones = {"Z1", "Z2", "Z3", "Z4"};

struct SideCase {
  const char* name;
  Names tickedZones;
  std::string groupFile;
  std::vector<bool> tickedGroups;  // by position in the group list
  Names names;
  std::string label;
};

const SideCase kSideCases[] = {
    {"nothing ticked", {}, "h,G\r\nZ1,1\r\n", {false}, {}, ""},
    {"ticked zones in list order, then group members in file order", {"Z3", "Z1"}, "h,G\r\nZ2,1\r\nZ3,1\r\nZ4,1\r\n",
     {true}, {"Z1", "Z3", "Z2", "Z4"}, "Z1:Z3:G"},
    {"shared zones stay where the first group puts them", {}, "h,A,B\r\nZ4,,1\r\nZ2,1,1\r\nZ1,1,\r\n",
     {true, true}, {"Z2", "Z1", "Z4"}, "A:B"},
    {"a zone on two member lines is added once", {}, "h,G\r\nZ2,1\r\nZ2,1\r\n", {true}, {"Z2"}, "G"},
    {"groups without new members still name themselves", {"Z1"}, "h,Empty,Same\r\nZ1,,1\r\n", {true, true},
     {"Z1"}, "Z1:Empty:Same"},
    {"empty group name first adds nothing to the label", {}, "h,,G\r\nZ1,1,\r\nZ2,,1\r\n", {true, true},
     {"Z1", "Z2"}, "G"},
    {"empty group name later adds a lone colon", {"Z3"}, "h,,G\r\nZ1,1,\r\n", {true, false}, {"Z3", "Z1"}, "Z3:"},
    {"group members need not be zones of the OD file", {}, "h,G\r\nNowhere,1\r\nZ1,1\r\n", {true},
     {"Nowhere", "Z1"}, "G"},
    {"unticked groups add nothing", {"Z2"}, "h,A,B\r\nZ1,1,1\r\n", {false, false}, {"Z2"}, "Z2"},
};

TEST(SelectionTest, ResolvesOneSide) {
  for (const SideCase& c : kSideCases) {
    SCOPED_TRACE(c.name);
    const GroupTable groups = GroupsOf(c.groupFile);
    SelectionLists lists;
    lists.OriginZones = Ticked(kZones, c.tickedZones);
    lists.OriginGroups = {groups.GroupNames, c.tickedGroups};
    // The destination side mirrors it, to show the sides are built alike.
    lists.DestZones = lists.OriginZones;
    lists.DestGroups = lists.OriginGroups;
    const Selection s = ResolveSelection(lists, groups);
    EXPECT_EQ(s.OriginNames, c.names);
    EXPECT_EQ(s.OriginCount(), static_cast<int32_t>(c.names.size()));
    EXPECT_EQ(s.OriginLabel, c.label);
    EXPECT_EQ(s.DestNames, c.names);
    EXPECT_EQ(s.DestCount(), static_cast<int32_t>(c.names.size()));
    EXPECT_EQ(s.DestLabel, c.label);
  }
}

TEST(SelectionTest, SidesAreIndependent) {
  const GroupTable groups = GroupsOf("h,G\r\nZ3,1\r\nZ1,1\r\n");
  SelectionLists lists;
  lists.OriginZones = Ticked(kZones, {"Z1"});
  lists.OriginGroups = {groups.GroupNames, {false}};
  lists.DestZones = Ticked(kZones, {"Z4"});
  lists.DestGroups = {groups.GroupNames, {true}};
  const Selection s = ResolveSelection(lists, groups);
  EXPECT_EQ(s.OriginNames, (Names{"Z1"}));
  EXPECT_EQ(s.OriginLabel, "Z1");
  // Z1 is an origin too, and still a destination through G.
  EXPECT_EQ(s.DestNames, (Names{"Z4", "Z3", "Z1"}));
  EXPECT_EQ(s.DestLabel, "Z4:G");
}

TEST(SelectionTest, ManyNamesThroughGroupsAndZones) {
  // 300 zones ticked directly and 300 more through a group, half of them repeats.
  Names zones;
  std::string groupFile = "h,G\r\n";
  Names expected;
  for (int32_t i = 0; i < 300; ++i) zones.push_back("Z" + std::to_string(i));
  expected = zones;
  for (int32_t i = 150; i < 450; ++i) {
    groupFile += "Z" + std::to_string(i) + ",1\r\n";
    if (i >= 300) expected.push_back("Z" + std::to_string(i));
  }
  const GroupTable groups = GroupsOf(groupFile);
  SelectionLists lists;
  lists.OriginZones = {zones, std::vector<bool>(zones.size(), true)};
  lists.OriginGroups = {groups.GroupNames, {true}};
  const Selection s = ResolveSelection(lists, groups);
  EXPECT_EQ(s.OriginNames, expected);
  EXPECT_EQ(s.DestCount(), 0);
}

TEST(SelectionTest, GroupListLongerThanTheTableResolvesToNoZones) {
  // The lists may still show groups of a table that a failed read emptied.
  SelectionLists lists;
  lists.OriginGroups = {{"Old"}, {true}};
  const Selection s = ResolveSelection(lists, GroupTable());
  EXPECT_EQ(s.OriginCount(), 0);
  EXPECT_EQ(s.OriginLabel, "Old");
}

// A checked data set of `zones`, all cells 0.
std::string DataSet(const std::string& name, const Names& zones) {
  std::string text = name;
  for (const auto& z : zones) text += "," + z;
  text += "\r\n";
  for (const auto& z : zones) {
    text += z;
    for (size_t i = 0; i < zones.size(); ++i) text += ",0";
    text += "\r\n";
  }
  return text + "\r\n";
}

TEST(SelectionTest, FindZoneIndexesGivesFirstPositionOrMinusOne) {
  const ODStore store = StoreOf(DataSet("A", {"Z1", "Z2", "Z3"}) + DataSet("B", {"Z3", "Z9", "Z3", "Z1"}));
  const Names names = {"Z3", "Z1", "Nowhere", "Z9"};
  EXPECT_EQ(FindZoneIndexes(store, 0, names, 4), (Indexes{2, 0, -1, -1}));
  // Duplicate column names give the first position.
  EXPECT_EQ(FindZoneIndexes(store, 1, names, 4), (Indexes{0, 3, -1, 1}));
  // Exactly `count` entries, in name order.
  EXPECT_EQ(FindZoneIndexes(store, 1, names, 2), (Indexes{0, 3}));
  // A data set the store does not have gives -1 throughout.
  EXPECT_EQ(FindZoneIndexes(store, 5, names, 2), (Indexes{-1, -1}));
}

TEST(SelectionTest, FindZoneIndexesOnLargeDataSet) {
  // Large enough that the lookup is by hash, not by scan; same results.
  Names zones;
  for (int32_t i = 0; i < 120; ++i) zones.push_back("Z" + std::to_string(i));
  zones[100] = "Z7";  // a repeat: Z7 is at 7 first
  const ODStore store = StoreOf(DataSet("L", zones));
  Names names;
  Indexes expected;
  for (int32_t i = 119; i >= 60; --i) {
    names.push_back("Z" + std::to_string(i));
    expected.push_back(i == 100 ? -1 : i);
  }
  names.push_back("Z7");
  expected.push_back(7);
  EXPECT_EQ(FindZoneIndexes(store, 0, names, static_cast<int32_t>(names.size())), expected);
}

}  // namespace
}  // namespace corvane
