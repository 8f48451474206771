/*
 * Works out how each labelled zone is shown and keeps tables to go from zone to text and back. The
 * labels must all be gathered before a text is made, since only then is it known which are shared.
 * Zones and labels are held as views into the store's strings, not copies.
 */
#include "core/notices/zone_labels.h"

#include "core/messages/messages.h"

namespace corvane {

ZoneLabels::ZoneLabels(const ODStore& store) {
  if (store.RowLabels.size() != store.RowNames.size()) return;
  std::vector<std::pair<std::string_view, std::string_view>> zones;  // each zone once, with its label
  std::unordered_map<std::string_view, bool> seen;
  for (size_t k = 0; k < store.RowNames.size(); ++k) {
    // The label is tested first, so a row without one does not use up its zone: a later row may
    // still give it.
    if (store.RowLabels[k].empty() || !seen.emplace(store.RowNames[k], true).second) continue;
    zones.emplace_back(store.RowNames[k], store.RowLabels[k]);
    byLabel_[store.RowLabels[k]].push_back(store.RowNames[k]);
  }
  for (const auto& [zone, label] : zones) {
    const bool shared = byLabel_[label].size() > 1;
    std::string text = shared ? messages::LabelWithCode(label, zone) : std::string(label);
    byShown_.emplace(text, zone);
    shown_.emplace(zone, std::move(text));
  }
  // Labels of a single zone go, so that Sharing finds only those of two or more.
  for (auto it = byLabel_.begin(); it != byLabel_.end();) {
    it = it->second.size() > 1 ? std::next(it) : byLabel_.erase(it);
  }
}

std::string ZoneLabels::Shown(std::string_view zone) const {
  const auto it = shown_.find(zone);
  return it != shown_.end() ? it->second : std::string(zone);
}

std::optional<std::string_view> ZoneLabels::ZoneOf(std::string_view text) const {
  const auto it = byShown_.find(std::string(text));
  if (it == byShown_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string_view> ZoneLabels::Sharing(std::string_view text) const {
  const auto it = byLabel_.find(text);
  return it != byLabel_.end() ? it->second : std::vector<std::string_view>();
}

}  // namespace corvane
