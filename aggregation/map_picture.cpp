/*
 * Turns ticked lists, a data set and an optional base into the plain values of a flow map.
 * BuildMapData looks up each listed zone's position in the stores, forms origin and destination
 * entries with a point each, sums every pair, applies the cut and then fills the zones. Two
 * numberings run through it: positions in the zone list, which the entries hold, and positions in
 * a data set, which index flows, with -1 for a zone the data set lacks. The result keeps pointers
 * to the stores and each entry's positions, so the ValueBetween and ValueBack queries can sum
 * further pairs later on.
 */
#include "aggregation/map_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "aggregation/map_texts.h"
#include "core/messages/messages.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

// The positions of a data set's zones by name, the first of equals.
std::unordered_map<std::string_view, int32_t> ZonePositions(const ODStore& store, const DataSetInfo& d) {
  std::unordered_map<std::string_view, int32_t> at;
  // The keys are views into the store's names, so the map must not outlive the store. Positions
  // count from the data set's own first row, not from the start of RowNames.
  at.reserve(static_cast<size_t>(d.RowCount));
  for (int32_t r = 0; r < d.RowCount; ++r) at.emplace(store.RowNames[static_cast<size_t>(d.RowNameStart + r)], r);
  return at;
}

// For each zone of the list, its position in the data set, or -1.
std::vector<int32_t> ListToDataSet(const std::vector<std::string>& zoneNames, const ODStore& store, int32_t dataSet) {
  std::vector<int32_t> at(zoneNames.size(), -1);
  // With no such data set every zone counts as absent, and the result still has one element per
  // listed zone.
  if (dataSet < 0 || dataSet >= store.DataSetCount()) return at;
  const auto positions = ZonePositions(store, store.DataSets[static_cast<size_t>(dataSet)]);
  for (size_t z = 0; z < zoneNames.size(); ++z) {
    if (const auto found = positions.find(zoneNames[z]); found != positions.end()) at[z] = found->second;
  }
  return at;
}

// The sum from the zones `from` to the zones `to` of one data set (own-zone
// flows where a zone is in both), positions -1 left out.
int64_t SumBetween(const ODStore& store, int32_t dataSet, const std::vector<int32_t>& from, const std::vector<int32_t>& to) {
  if (dataSet < 0 || dataSet >= store.DataSetCount()) return 0;
  const DataSetInfo& d = store.DataSets[static_cast<size_t>(dataSet)];
  int64_t sum = 0;
  for (const int32_t i : from) {
    if (i < 0) continue;
    for (const int32_t j : to) {
      if (j < 0) continue;
      // Own-zone flows are kept apart from the matrix, so the diagonal is read from IntraFlows.
      // From {2, 5} to {5} gives Cell(2, 5) plus the own flow of 5.
      sum += i == j ? store.IntraFlows[static_cast<size_t>(d.RowNameStart + i)] : store.Cell(d, i, j);
    }
  }
  return sum;
}

// Carries an entry's list positions over to data set positions, keeping the -1 of absent zones for
// SumBetween to skip. InBase stays empty when there is no base.
MapData::Members MembersOf(const MapEntry& entry, const std::vector<int32_t>& here, const std::vector<int32_t>& inBase) {
  MapData::Members members;
  for (const int32_t z : entry.Zones) {
    members.Here.push_back(here[static_cast<size_t>(z)]);
    if (!inBase.empty()) members.InBase.push_back(inBase[static_cast<size_t>(z)]);
  }
  return members;
}

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", value);
  return text;
}

// Largest |value| first, then by origin and destination.
bool Before(const MapPair& a, const MapPair& b) {
  const int64_t x = a.Value < 0 ? -a.Value : a.Value;
  const int64_t y = b.Value < 0 ? -b.Value : b.Value;
  // Ties fall to the origin and destination, which no two pairs share, so the order is total. That
  // makes the pairs kept by partial sorting or by nth_element the same from run to run.
  if (x != y) return x > y;
  if (a.Origin != b.Origin) return a.Origin < b.Origin;
  return a.Destination < b.Destination;
}

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

// The first `count` of `pairs` in order, the rest left unordered.
void OrderFirst(std::vector<MapPair>& pairs, size_t count) {
  count = std::min(count, pairs.size());
  std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(count), pairs.end(), Before);
}

// The pairs the cut keeps, in order.
void ApplyCut(std::vector<MapPair>& pairs, const MapCut& cut, int64_t total) {
  size_t keep = 0;
  switch (cut.Kind) {
    case MapCutKind::Top:
      // The limit is taken while still a double, so a count far beyond the number of pairs is
      // never cast to size_t.
      keep = cut.Value <= 0 ? 0 : static_cast<size_t>(std::min(cut.Value, static_cast<double>(pairs.size())));
      OrderFirst(pairs, keep);
      break;
    case MapCutKind::Min: {
      // Partitioning first means that only the pairs that pass are sorted.
      const auto below = std::partition(pairs.begin(), pairs.end(),
                                        [&](const MapPair& p) { return static_cast<double>(Magnitude(p.Value)) >= cut.Value; });
      keep = static_cast<size_t>(below - pairs.begin());
      std::sort(pairs.begin(), below, Before);
      break;
    }
    case MapCutKind::Share: {
      // The largest pairs until they make the share; ordered a block at a
      // time, since the share is most often reached early.
      const double target = static_cast<double>(total) * std::clamp(cut.Value, 0.0, 100.0) / 100.0;
      // A target of 0 leaves `keep` at 0, so nothing is drawn.
      if (target <= 0) break;
      // Blocks grow from 1024 to 4096 to 16384 and so on. Each round orders a longer front part
      // and adds it up again from the first pair, so `sum` and `keep` must restart.
      for (size_t block = 1024;; block *= 4) {
        const size_t end = std::min(block, pairs.size());
        OrderFirst(pairs, end);
        double sum = 0;
        keep = 0;
        while (keep < end && sum < target) sum += static_cast<double>(Magnitude(pairs[keep++].Value));
        if (sum >= target || end == pairs.size()) break;
      }
      break;
    }
  }
  pairs.resize(keep);
}

// The fill of one zone from its row and column sums and own-zone flow.
std::optional<double> FillValue(MapFill fill, int64_t in, int64_t out, int64_t own) {
  switch (fill) {
    case MapFill::None: return std::nullopt;
    case MapFill::Inflow: return static_cast<double>(in);
    case MapFill::Outflow: return static_cast<double>(out);
    case MapFill::Net: return static_cast<double>(in - out);
    case MapFill::OwnShare:
      // `out` leaves out the own-zone flow, so the whole is out + own: 30 own and 90 out give 25
      // %. A zone with neither has no share, rather than a share of 0.
      if (out + own <= 0) return std::nullopt;
      return 100.0 * static_cast<double>(own) / static_cast<double>(out + own);
  }
  return std::nullopt;
}

// Indexed by position in the data set, not in the zone list.
struct ZoneSums {
  std::vector<int64_t> In, Out, Own;
};

ZoneSums SumsOf(const ODStore& store, int32_t dataSet) {
  ZoneSums sums;
  const DataSetInfo& d = store.DataSets[static_cast<size_t>(dataSet)];
  const auto n = static_cast<size_t>(d.RowCount);
  sums.In.assign(n, 0);
  sums.Out.assign(n, 0);
  sums.Own.assign(n, 0);
  for (int32_t r = 0; r < d.RowCount; ++r) {
    int64_t out = 0;
    // One pass over the rows gives both directions: a row's outflow is complete at its end, the
    // inflows only after the last row. In has one element per row but is indexed by column, which
    // relies on the data set being square.
    ForEachInRow<int32_t>(store, d, r, [&](int32_t c, int32_t value) {
      out += value;
      sums.In[static_cast<size_t>(c)] += value;
    });
    sums.Out[static_cast<size_t>(r)] = out;
    sums.Own[static_cast<size_t>(r)] = store.IntraFlows[static_cast<size_t>(d.RowNameStart + r)];
  }
  return sums;
}

}  // namespace

// `cut` is written only on success, so a caller's earlier value survives a text that is refused.
bool ParseMapCut(std::string_view text, MapCut& cut) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = text.substr(0, colon);
  const std::string_view number = text.substr(colon + 1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The number must use up the whole rest of the text, so "top:5x" is refused. Writing !(value >=
  // 0) rather than value < 0 also turns away NaN.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || !(value >= 0)) return false;
  if (kind == "top" && value == std::floor(value)) {
    cut = {MapCutKind::Top, value};
  } else if (kind == "min") {
    cut = {MapCutKind::Min, value};
  } else if (kind == "share" && value <= 100) {
    cut = {MapCutKind::Share, value};
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> ZoneLabelsOf(const ODStore& store, const std::vector<std::string>& zoneNames) {
  // Labels are matched to names by position, so lists of different length give an empty vector,
  // not one of empty labels.
  if (store.RowLabels.size() != store.RowNames.size()) return {};
  std::unordered_map<std::string_view, std::string_view> labels;
  for (size_t r = 0; r < store.RowNames.size(); ++r) labels.emplace(store.RowNames[r], store.RowLabels[r]);
  std::vector<std::string> out;
  out.reserve(zoneNames.size());
  for (const std::string& name : zoneNames) {
    const auto found = labels.find(name);
    out.emplace_back(found == labels.end() ? std::string_view() : found->second);
  }
  return out;
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string MapCaption(size_t shown, size_t all, int64_t shownTotal, int64_t total) {
  // With no flow at all the share is given as 0.0, which avoids dividing by zero.
  const double share = total > 0 ? 100.0 * static_cast<double>(shownTotal) / static_cast<double>(total) : 0.0;
  return "表示 " + messages::GroupedDigits(shown) + " 組／全 " + messages::GroupedDigits(all) + " 組、移動数の " +
         Percent(share) + " %";
}

// Store and Groups must not be null; Base and Join may be. The steps build on each other:
// positions, then sums, then entries with their points, then members, then pairs and the cut, and
// last the fill.
MapData BuildMapData(const MapInput& input) {
  MapData data;
  data.Fill = input.Fill;
  data.Width = input.Width;
  data.Store = input.Store;
  data.DataSet = input.DataSet;
  const ODStore& store = *input.Store;
  const size_t zoneCount = input.ZoneNames.size();
  // The shown texts are taken only when there is one for each zone, since they are matched by
  // position.
  data.ZoneNames = input.ZoneTexts.size() == input.ZoneNames.size() ? input.ZoneTexts : input.ZoneNames;
  data.FillValues.assign(zoneCount, std::nullopt);
  data.Outlined.assign(zoneCount, false);
  // The per-zone lists already have their full length here, so they can be indexed by zone even
  // when nothing is drawn.
  if (input.DataSet < 0 || input.DataSet >= store.DataSetCount()) {
    data.Caption = MapCaption(0, 0, 0, 0);
    return data;
  }
  data.DataSetName = store.DataSets[static_cast<size_t>(input.DataSet)].Name;
  const std::vector<int32_t> here = ListToDataSet(input.ZoneNames, store, input.DataSet);
  std::vector<int32_t> inBase;
  // Base is set only when its data set exists, so a non-null Base and Difference go together;
  // SumOf relies on that.
  if (input.Base != nullptr && input.BaseDataSet >= 0 && input.BaseDataSet < input.Base->DataSetCount()) {
    data.Difference = true;
    data.Base = input.Base;
    data.BaseDataSet = input.BaseDataSet;
    data.BaseName = input.BaseName.empty() ? input.Base->DataSets[static_cast<size_t>(input.BaseDataSet)].Name : input.BaseName;
    inBase = ListToDataSet(input.ZoneNames, *input.Base, input.BaseDataSet);
  }
  const auto hasShape = [&](int32_t z) {
    return input.Join != nullptr && static_cast<size_t>(z) < input.Join->Features.size() &&
           !input.Join->Features[static_cast<size_t>(z)].empty();
  };

  // The zones' sums, for the fill and for the groups' weighted centroids.
  const ZoneSums sums = SumsOf(store, input.DataSet);
  std::optional<ZoneSums> baseSums;
  if (data.Difference) baseSums = SumsOf(*input.Base, input.BaseDataSet);

  // The entries of each side.
  std::unordered_map<std::string_view, int32_t> listIndex;
  // Names go in before the shown texts and emplace never replaces, so where one zone's text equals
  // another zone's name, the name wins.
  for (size_t z = 0; z < zoneCount; ++z) listIndex.emplace(input.ZoneNames[z], static_cast<int32_t>(z));
  for (size_t z = 0; z < std::min(zoneCount, input.ZoneTexts.size()); ++z) {
    listIndex.emplace(input.ZoneTexts[z], static_cast<int32_t>(z));
  }
  const auto side = [&](const ListSnapshot& zones, const ListSnapshot& groupList) {
    std::vector<MapEntry> entries;
    for (const SelectionEntry& ticked : TickedEntries(zones, groupList, *input.Groups)) {
      MapEntry entry;
      entry.Text = std::string(ticked.Text);
      // Only an entry holding a single zone of its own name counts as a zone; a group of one zone
      // under another name is still a group.
      entry.Group = ticked.Zones.size() != 1 || ticked.Zones.front() != ticked.Text;
      for (const std::string_view name : ticked.Zones) {
        // A zone missing from the list is dropped but its entry stays, so an entry may end up with
        // no zones: it then has no point and all its sums are 0.
        if (const auto found = listIndex.find(name); found != listIndex.end()) entry.Zones.push_back(found->second);
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  };
  std::vector<MapEntry> everyZone;
  for (size_t z = 0; z < zoneCount; ++z) {
    // Only zones the data set has become entries here. Each side falls back to this list by
    // itself, so ticked origins can face every zone as destination.
    if (here[z] >= 0) everyZone.push_back({data.ZoneNames[z], false, {static_cast<int32_t>(z)}, false, {}});
  }
  data.Origins = side(input.Lists.OriginZones, input.Lists.OriginGroups);
  data.Destinations = side(input.Lists.DestZones, input.Lists.DestGroups);
  if (data.Origins.empty()) data.Origins = everyZone;
  if (data.Destinations.empty()) data.Destinations = everyZone;

  // Each entry's point: a zone's centroid; a group's the centroid of its
  // members with a shape, weighted by their flows (equally when they have none).
  for (std::vector<MapEntry>* entries : {&data.Origins, &data.Destinations}) {
    for (MapEntry& entry : *entries) {
      double x = 0, y = 0, weights = 0, plainX = 0, plainY = 0;
      int32_t withShape = 0;
      for (const int32_t z : entry.Zones) {
        if (!hasShape(z)) continue;
        const MapPoint c = input.Join->Centroids[static_cast<size_t>(z)];
        const int32_t at = here[static_cast<size_t>(z)];
        // Weights come from the data set alone, even when a base is compared; a member it lacks
        // weighs 0. Members at x = 0 with weight 30 and x = 10 with weight 10 put the point at 100
        // / 40 = 2.5.
        const double weight =
            at < 0 ? 0.0 : static_cast<double>(sums.In[static_cast<size_t>(at)] + sums.Out[static_cast<size_t>(at)] +
                                               sums.Own[static_cast<size_t>(at)]);
        x += weight * c.X;
        y += weight * c.Y;
        weights += weight;
        plainX += c.X;
        plainY += c.Y;
        ++withShape;
        if (entry.Group) data.Outlined[static_cast<size_t>(z)] = true;
      }
      // Such an entry keeps HasPoint false: its pairs still count in All and Total but are never
      // drawn.
      if (withShape == 0) continue;
      entry.HasPoint = true;
      entry.Point = weights > 0 ? MapPoint{x / weights, y / weights} : MapPoint{plainX / withShape, plainY / withShape};
    }
  }
  // The members run parallel to the entries and are looked up by the same index, so the entries
  // must be final here and ValueBetween must not be called earlier.
  for (const MapEntry& entry : data.Origins) data.OriginMembers.push_back(MembersOf(entry, here, inBase));
  for (const MapEntry& entry : data.Destinations) data.DestinationMembers.push_back(MembersOf(entry, here, inBase));

  // Every pair whose value is not 0; those with both points are candidates.
  std::vector<MapPair> candidates;
  // A shortcut for single zones without a base: each pair is one lookup instead of a sum over
  // member lists, with the same result. Exactly one zone per entry is what makes front() valid
  // below.
  const bool zonesOnly = !data.Difference &&
                         std::all_of(data.Origins.begin(), data.Origins.end(), [](const MapEntry& e) { return e.Zones.size() == 1; }) &&
                         std::all_of(data.Destinations.begin(), data.Destinations.end(), [](const MapEntry& e) { return e.Zones.size() == 1; });
  const DataSetInfo& d = store.DataSets[static_cast<size_t>(input.DataSet)];
  const bool topOnly = input.Cut.Kind == MapCutKind::Top;
  // The clamp keeps both the cast and the doubling of keepTop below in range.
  const size_t keepTop = topOnly ? static_cast<size_t>(std::clamp(input.Cut.Value, 0.0, 1e9)) : 0;
  for (size_t o = 0; o < data.Origins.size(); ++o) {
    const int32_t i = zonesOnly ? data.OriginMembers[o].Here.front() : -1;
    for (size_t t = 0; t < data.Destinations.size(); ++t) {
      int64_t value = 0;
      if (zonesOnly) {
        const int32_t j = data.DestinationMembers[t].Here.front();
        if (i >= 0 && j >= 0) value = i == j ? store.IntraFlows[static_cast<size_t>(d.RowNameStart + i)] : store.Cell(d, i, j);
      } else {
        value = data.ValueBetween(static_cast<int32_t>(o), static_cast<int32_t>(t));
      }
      if (value == 0) continue;
      ++data.All;
      // Magnitudes are added so that rises and falls do not cancel: differences of +30 and -20
      // count as 50.
      data.Total += Magnitude(value);
      if (data.Origins[o].HasPoint && data.Destinations[t].HasPoint) {
        candidates.push_back({static_cast<int32_t>(o), static_cast<int32_t>(t), value});
        // The top N need only the N largest so far: the rest go as they
        // pile up, so that millions of pairs are never kept at once.
        if (topOnly && candidates.size() >= 2 * keepTop + 1024) {
          // A pair dropped here ranks behind keepTop others, so it could not come back into the
          // top. For N = 500 the list is cut back to 500 whenever it reaches 2024; the slack keeps
          // this from running at every pair.
          std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(keepTop), candidates.end(), Before);
          candidates.resize(keepTop);
        }
      }
    }
  }
  ApplyCut(candidates, input.Cut, data.Total);
  data.Pairs = std::move(candidates);
  for (const MapPair& pair : data.Pairs) data.ShownTotal += Magnitude(pair.Value);
  data.Caption = MapCaption(data.Pairs.size(), data.All, data.ShownTotal, data.Total);

  // The zones' fill.
  for (size_t z = 0; z < zoneCount; ++z) {
    const int32_t at = here[z];
    // Zones passed over here keep an empty fill value, which is distinct from a value of 0.
    if (!hasShape(static_cast<int32_t>(z)) || at < 0) continue;
    const auto a = static_cast<size_t>(at);
    std::optional<double> value =
        FillValue(input.Fill, sums.In[a], sums.Out[a], sums.Own[a]);
    if (value && baseSums) {
      const int32_t b = inBase[z];
      // A zone the base lacks is taken as having no flows, so an inflow of 120 shows as +120. A
      // base share that is undefined counts as 0, while a zone without a value in the data set
      // itself gets none.
      const std::optional<double> base =
          b < 0 ? FillValue(input.Fill, 0, 0, 0)
                : FillValue(input.Fill, baseSums->In[static_cast<size_t>(b)], baseSums->Out[static_cast<size_t>(b)],
                            baseSums->Own[static_cast<size_t>(b)]);
      value = *value - base.value_or(0.0);
    }
    data.FillValues[z] = value;
  }

  data.SourceLines.push_back(map_texts::DataSetLine(data.DataSetName, data.BaseName, data.Difference));
  for (const std::string& file : input.SourceFiles) data.SourceLines.push_back(file);
  return data;
}

// The sum from the zones of `from` to those of `to`, less the base's.
int64_t MapData::SumOf(const Members& from, const Members& to) const {
  int64_t value = SumBetween(*Store, DataSet, from.Here, to.Here);
  // Both sums are taken over the same zones, each through its own store's positions, since a zone
  // may stand elsewhere in the base.
  if (Base != nullptr) value -= SumBetween(*Base, BaseDataSet, from.InBase, to.InBase);
  return value;
}

// The indexes are not checked: they must be positions in Origins and Destinations.
int64_t MapData::ValueBetween(int32_t origin, int32_t destination) const {
  return SumOf(OriginMembers[static_cast<size_t>(origin)], DestinationMembers[static_cast<size_t>(destination)]);
}

int64_t MapData::ValueBack(const MapPair& pair) const {
  // The two indexes belong to different lists, so the member lists are swapped here; handing
  // swapped indexes to ValueBetween would pick other entries.
  return SumOf(DestinationMembers[static_cast<size_t>(pair.Destination)], OriginMembers[static_cast<size_t>(pair.Origin)]);
}

std::optional<int64_t> MapData::ValueBetween(std::string_view from, std::string_view to) const {
  const auto find = [](const std::vector<MapEntry>& entries, std::string_view text) -> std::optional<int32_t> {
    for (size_t i = 0; i < entries.size(); ++i) {
      // The first entry of that text wins. Entries made from the whole data set carry the shown
      // texts, so those are what to ask for.
      if (entries[i].Text == text) return static_cast<int32_t>(i);
    }
    return std::nullopt;
  };
  const auto o = find(Origins, from);
  const auto d = find(Destinations, to);
  if (!o || !d) return std::nullopt;
  return ValueBetween(*o, *d);
}

}  // namespace corvane
