// The zone groups of a group definition file.
//
// The first line that is not of zero length is the header: field 0 stands
// above the zone names, fields 1 to n - 1 name the groups. Every later line
// that is not of zero length is the member line of one zone: field 0 is its
// name, and a non-empty field g + 1 makes it a member of group g. Extra
// fields are ignored; missing ones leave the zone outside those groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace corvane {

struct GroupTable {
  std::vector<std::string> GroupNames;
  std::vector<std::string> GroupZoneNames;
  // MemberFlags[g][z]: zone z belongs to group g. GroupCount() rows of
  // GroupZoneCount() flags each.
  std::vector<std::vector<bool>> MemberFlags;

  int32_t GroupCount() const { return static_cast<int32_t>(GroupNames.size()); }
  int32_t GroupZoneCount() const { return static_cast<int32_t>(GroupZoneNames.size()); }

  bool Member(int32_t group, int32_t zone) const {
    return MemberFlags[static_cast<size_t>(group)][static_cast<size_t>(zone)];
  }
};

}  // namespace corvane
