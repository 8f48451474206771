// Matching a zone file's features to the OD zones, and the notice of those
// left on one side; plain values, built with or without GDAL.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/formats/zone_file.h"
#include "core/messages/messages.h"

namespace corvane {
namespace {

// The result is a view into the caller's text, so it lives no longer than that text. Only these
// four ASCII characters are cut: an ideographic space stays part of the key.
std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The features of each key of field `f`, in file order.
std::unordered_map<std::string_view, std::vector<int32_t>> FeaturesByKey(const ZoneFile& file, size_t f) {
  // The keys are views into the strings of file.Features, so the map holds only while those stay
  // in place and unchanged.
  std::unordered_map<std::string_view, std::vector<int32_t>> byKey;
  for (size_t i = 0; i < file.Features.size(); ++i) {
    const std::string_view key = Trimmed(file.Features[i].Values[f]);
    // A blank value gets no entry, and an entry comes into being only with its first index, so no
    // list in the map is empty.
    if (!key.empty()) byKey[key].push_back(static_cast<int32_t>(i));
  }
  return byKey;
}

int64_t CountMatches(const std::unordered_map<std::string_view, std::vector<int32_t>>& byKey,
                     const std::vector<std::string>& keys) {
  // This counts zones, not features: a zone met by three features adds one. The zone's own text is
  // compared untrimmed.
  return std::count_if(keys.begin(), keys.end(), [&](const std::string& key) { return byKey.count(key) > 0; });
}

constexpr size_t kZonesNamed = 10;

}  // namespace

bool JoinZones(const ZoneFile& file, const std::vector<std::string>& zones, const std::vector<std::string>& labels,
               const std::string& field, ZoneJoin& join, std::string& message) {
  join = ZoneJoin();
  size_t chosen = 0;
  if (!field.empty()) {
    const auto at = std::find(file.Fields.begin(), file.Fields.end(), field);
    if (at == file.Fields.end()) {
      message = messages::NoZoneField(field, file.Fields);
      return false;
    }
    chosen = static_cast<size_t>(at - file.Fields.begin());
  }
  // The field, and whether names or labels, that match most zones.
  int64_t best = -1;
  for (size_t f = 0; f < file.Fields.size(); ++f) {
    // A named field still goes through the loop, since the choice between names and labels is made
    // here.
    if (!field.empty() && f != chosen) continue;
    const auto byKey = FeaturesByKey(file, f);
    const int64_t byName = CountMatches(byKey, zones);
    // Without one label per zone the count is -1, which can never beat byName.
    const int64_t byLabel = labels.size() == zones.size() ? CountMatches(byKey, labels) : -1;
    // Only a strictly better count replaces the choice, so the first of equal fields stays;
    // starting from -1, the first field is taken even with no match. With 3 matches by name and 5
    // by label, best becomes 5 and ByLabel true.
    if (std::max(byName, byLabel) > best) {
      best = std::max(byName, byLabel);
      chosen = f;
      join.ByLabel = byLabel > byName;
    }
  }
  join.Field = file.Fields.empty() ? std::string() : file.Fields[chosen];
  if (file.Fields.empty()) return true;

  const auto byKey = FeaturesByKey(file, chosen);
  const std::vector<std::string>& keys = join.ByLabel ? labels : zones;
  join.Features.resize(keys.size());
  join.Centroids.resize(keys.size());
  std::unordered_set<std::string_view> used;
  for (size_t z = 0; z < keys.size(); ++z) {
    const auto found = byKey.find(keys[z]);
    if (found == byKey.end()) {
      // The zone's name is listed even when labels were matched.
      join.OnlyInOD.push_back(zones[z]);
      continue;
    }
    ++join.Matched;
    used.insert(found->first);
    join.Features[z] = found->second;
    // The centroid of the largest part among the zone's features.
    const ZoneFeature* largest = nullptr;
    for (const int32_t i : found->second) {
      const ZoneFeature& feature = file.Features[static_cast<size_t>(i)];
      // Among equal areas the first in file order stays, as with points, whose areas are all 0.
      if (largest == nullptr || feature.LargestArea > largest->LargestArea) largest = &feature;
    }
    join.Centroids[z] = largest->Centroid;
  }
  std::unordered_set<std::string_view> named;
  for (const ZoneFeature& feature : file.Features) {
    const std::string_view key = Trimmed(feature.Values[chosen]);
    // Values A, X, X with only A matched list X once.
    if (used.count(key) == 0 && named.insert(key).second) join.OnlyInFile.emplace_back(key);
  }
  return true;
}

std::vector<Notice> ZoneJoinNotices(const ZoneJoin& join, const std::string& path) {
  std::vector<Notice> notices;
  auto add = [&](const std::vector<std::string>& zones, NoticeFile file) {
    if (zones.empty()) return;
    Notice notice;
    notice.Kind = NoticeKind::MapZones;
    notice.File = file;
    notice.Column = join.Field;
    notice.Text = path;
    notice.Count = static_cast<int64_t>(zones.size());
    // For 25 zones, Count is 25 and Zones holds the first 10.
    notice.Zones.assign(zones.begin(), zones.begin() + static_cast<std::ptrdiff_t>(std::min(zones.size(), kZonesNamed)));
    notices.push_back(std::move(notice));
  };
  add(join.OnlyInOD, NoticeFile::OD);
  add(join.OnlyInFile, NoticeFile::Zones);
  return notices;
}

}  // namespace corvane
