// Turning the chosen origin and destination entries (zones and groups)
// into zone names with their labels, and finding those names in a data set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

// One list of entries to choose from: the entries' texts and whether each
// is ticked (chosen), of the same length.
// Every report reads the texts of the ticked entries only: a front end
// may leave the others empty (the window does, so that a list of 200,000
// zones is not copied for every report).
struct ListSnapshot {
  std::vector<std::string> Texts;
  std::vector<bool> Ticked;
};

// The four lists a report reads: zones and groups, for the origins and for
// the destinations. A group list's position is the group's index in the
// GroupTable.
struct SelectionLists {
  ListSnapshot OriginZones;
  ListSnapshot OriginGroups;
  ListSnapshot DestZones;
  ListSnapshot DestGroups;
};

// The resolved origins and destinations of one report run. Each side holds
// first its ticked zones in list order, then, group by group in list order,
// each ticked group's member zones in file order, every name only at its
// first occurrence. A label joins the ticked zone texts, then the ticked
// group texts, with ":".
struct Selection {
  std::vector<std::string> OriginNames;
  std::string OriginLabel;
  std::vector<std::string> DestNames;
  std::string DestLabel;

  int32_t OriginCount() const { return static_cast<int32_t>(OriginNames.size()); }
  int32_t DestCount() const { return static_cast<int32_t>(DestNames.size()); }
};

Selection ResolveSelection(const SelectionLists& lists, const GroupTable& groups);

// One ticked entry of a side and the zones it stands for: a zone entry its
// own text, a group entry the group's member zones in table order, each
// name once. Views into the list texts and the group table's zone names:
// valid only while those are neither changed nor destroyed.
struct SelectionEntry {
  std::string_view Text;
  std::vector<std::string_view> Zones;
};

// The ticked entries of one side: ticked zones in list order, then ticked
// groups in list order. A group list entry beyond the table names a group
// without members.
std::vector<SelectionEntry> TickedEntries(const ListSnapshot& zones, const ListSnapshot& groupList,
                                          const GroupTable& groups);

// For each of the first `count` names, its position among the column names
// of data set `dataSet` (the first equal one), or -1 when it has none. A
// name that no column has stands for the zone it is the label or the
// shown text of (ZoneLabels), when there is one such zone.
// Always `count` entries; a data set the store lacks gives -1 throughout.
std::vector<int32_t> FindZoneIndexes(const ODStore& store, int32_t dataSet, const std::vector<std::string>& names, int32_t count);

}  // namespace corvane
