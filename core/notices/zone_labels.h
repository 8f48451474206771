// The names a long table's name columns give its zones (ODStore::RowLabels),
// as the lists and the reports show the zones, and the zone a text stands
// for: its code, the shown text or the name when no other zone has it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/store/od_store.h"

namespace corvane {

class ZoneLabels {
 public:
  // The store must outlive the object and stay as it is.
  explicit ZoneLabels(const ODStore& store);

  // True when no zone has a label: every zone is shown as its name.
  bool Empty() const { return shown_.empty(); }

  // How zone `zone` (a RowNames entry) is shown: its label 「名称」, or
  // 「名称（コード）」 when another zone has the same label; the zone's own
  // name when it has none.
  std::string Shown(std::string_view zone) const;

  // The zone `text` stands for when it is no zone's own name: the zone
  // shown so, or the one zone labelled so; nothing when there is none, or
  // when several zones share that label.
  std::optional<std::string_view> ZoneOf(std::string_view text) const;

  // The zones labelled `text`, when there are two or more; else empty.
  std::vector<std::string_view> Sharing(std::string_view text) const;

 private:
  std::unordered_map<std::string_view, std::string> shown_;     // by zone: its shown text
  std::unordered_map<std::string, std::string_view> byShown_;   // shown text (and a label of one zone) to zone
  std::unordered_map<std::string_view, std::vector<std::string_view>> byLabel_;  // label to its zones, in order
};

}  // namespace corvane
