// Names numbered in the order they are first given, found again by text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A 64-bit hash of `text`, eight bytes at a time.
inline uint64_t HashText(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  const char* p = text.data();
  size_t n = text.size();
  auto mix = [&](uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  };
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    mix(word);
  }
  if (n > 0) {
    uint64_t word = 0;
    std::memcpy(&word, p, n);
    mix(word);
  }
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// An open-addressing table of numbers beside a list of the names: a name
// costs no allocation of its own beyond its text. The readers and the name
// checks run on every thread at once, and a heap that serialises threads
// (Wine's) made a hash node per name the slowest step of a read.
//
// `Name` is std::string for an index that keeps copies of the names, or
// std::string_view for names that outlive it.
template <typename Name>
class BasicNameIndex {
 public:
  // Room for `expected` names before the table grows.
  explicit BasicNameIndex(size_t expected = 0) {
    size_t size = 64;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
    names_.reserve(expected);
    hashes_.reserve(expected);
  }

  // The number of `name`, which is added when it is new.
  uint32_t Intern(std::string_view name) {
    const uint64_t hash = HashText(name);
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const uint32_t entry = slots_[slot];
      if (entry == 0) break;
      if (hashes_[entry - 1] == hash && names_[entry - 1] == name) return entry - 1;
    }
    const auto id = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
    hashes_.push_back(hash);
    if (names_.size() * 2 > slots_.size()) {
      Rehash(slots_.size() * 2);
    } else {
      Place(id);
    }
    return id;
  }

  // The number of `name`, if it has one.
  std::optional<uint32_t> Find(std::string_view name) const {
    const uint64_t hash = HashText(name);
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const uint32_t entry = slots_[slot];
      if (entry == 0) return std::nullopt;
      if (hashes_[entry - 1] == hash && names_[entry - 1] == name) return entry - 1;
    }
  }

  // Whether `name` has a number.
  bool Contains(std::string_view name) const { return Find(name).has_value(); }

  // The names by number.
  const std::vector<Name>& Names() const { return names_; }

 private:
  void Place(uint32_t id) {
    size_t slot = hashes_[id] & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = id + 1;
  }
  void Rehash(size_t size) {
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (uint32_t id = 0; id < names_.size(); ++id) Place(id);
  }

  std::vector<Name> names_;
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> slots_;  // id + 1; 0 is an empty slot
  size_t mask_ = 0;
};

using NameIndex = BasicNameIndex<std::string>;
using NameViewIndex = BasicNameIndex<std::string_view>;

}  // namespace corvane
