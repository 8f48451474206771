#include "comparison.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "aggregation/aggregation_texts.h"
#include "report_text.h"

namespace corvane {
namespace {

constexpr size_t kZonesNamed = 10;

// GCC's and Clang's 128-bit integer, for the ratios of huge values.
__extension__ typedef unsigned __int128 Uint128;

// The distinct zone names of data set j, in row order.
std::vector<std::string_view> ZonesOf(const ODStore& store, size_t j) {
  std::vector<std::string_view> zones;
  if (j >= store.DataSets.size()) return zones;
  const DataSetInfo& info = store.DataSets[j];
  const size_t start = static_cast<size_t>(std::max(info.RowNameStart, 0));
  const size_t end = std::min(store.RowNames.size(), start + static_cast<size_t>(std::max(info.RowCount, 0)));
  for (size_t i = start; i < end; ++i) zones.push_back(store.RowNames[i]);
  return zones;
}

// The zones of `from` that `other` lacks, each once, counted; the first
// few are added to `named`.
int64_t ZonesMissing(const std::vector<std::string_view>& from, const std::unordered_set<std::string_view>& other,
                     std::vector<std::string>& named) {
  int64_t missing = 0;
  std::unordered_set<std::string_view> seen;
  for (std::string_view zone : from) {
    if (other.count(zone) != 0 || !seen.insert(zone).second) continue;
    ++missing;
    if (named.size() < kZonesNamed) named.emplace_back(zone);
  }
  return missing;
}

}  // namespace

std::string Comparison::BaseName() const {
  if (Base == nullptr || DataSet >= Base->DataSets.size()) return {};
  return Base->DataSets[DataSet].Name;
}

std::string RatioText(int64_t value, int64_t base) {
  if (base == 0) return aggregation_texts::kNoRatio;
  char cell[kMaxCompareCell];
  char* end = WriteCompareCell(cell, CompareBlock::Ratio, value, base);
  return std::string(cell, end - 1);
}

char* WriteCompareCell(char* out, CompareBlock block, int64_t value, int64_t base, int decimals) {
  switch (block) {
    case CompareBlock::Value: return WriteValueCell(out, value, decimals);
    case CompareBlock::Difference: return WriteValueCell(out, value - base, decimals);
    case CompareBlock::Ratio: break;
  }
  if (base == 0) {
    constexpr size_t length = sizeof aggregation_texts::kNoRatio - 1;
    std::memcpy(out, aggregation_texts::kNoRatio, length);
    out[length] = kTab;
    return out + length + 1;
  }
  if (value == 0) {
    // Most cells of a large table against a base: no division needed.
    constexpr std::string_view zero = "0.000\t";
    std::memcpy(out, zero.data(), zero.size());
    return out + zero.size();
  }
  // |value| × 1000 ÷ |base|, rounded half to even, then written with its
  // last three digits after the point. 64 bits hold the product for any
  // value below 1.8 × 10^16, which is every real one; 128 bits the rest.
  const bool negative = (value < 0) != (base < 0);
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const uint64_t denominator = base < 0 ? 0 - static_cast<uint64_t>(base) : static_cast<uint64_t>(base);
  uint64_t whole = 0;
  unsigned thousandths = 0;
  const auto rounded = [&](auto numerator) {
    using Wide = decltype(numerator);
    Wide quotient = numerator / denominator;
    const Wide remainder = numerator % denominator;
    const Wide other = denominator - remainder;  // 2 × remainder against the denominator, without overflow
    if (remainder > other || (remainder == other && (quotient & 1u) != 0)) ++quotient;
    whole = static_cast<uint64_t>(quotient / 1000u);
    thousandths = static_cast<unsigned>(quotient % 1000u);
  };
  if (magnitude <= UINT64_MAX / 2000u) {
    rounded(magnitude * 1000u);
  } else {
    rounded(static_cast<Uint128>(magnitude) * 1000u);
  }
  if (negative && (whole != 0 || thousandths != 0)) *out++ = '-';
  out = std::to_chars(out, out + 20, whole).ptr;
  *out++ = '.';
  *out++ = static_cast<char>('0' + thousandths / 100);
  *out++ = static_cast<char>('0' + thousandths / 10 % 10);
  *out++ = static_cast<char>('0' + thousandths % 10);
  *out = kTab;
  return out + 1;
}

std::string CompareBlockTitle(CompareBlock block, const std::string& reported, const std::string& base) {
  using namespace aggregation_texts;
  switch (block) {
    case CompareBlock::Value: return kCompareValue;
    case CompareBlock::Difference: return kCompareDifferencePrefix + reported + kCompareMinus + base + kCompareClose;
    case CompareBlock::Ratio: break;
  }
  return kCompareRatioPrefix + reported + kCompareDivide + base + kCompareClose;
}

std::vector<Notice> CompareZoneNotices(const ODStore& store, const std::vector<size_t>& reported,
                                       const Comparison& comparison) {
  std::vector<Notice> notices;
  if (!comparison.On()) return notices;
  const std::vector<std::string_view> baseZones = ZonesOf(*comparison.Base, comparison.DataSet);
  const std::unordered_set<std::string_view> inBase(baseZones.begin(), baseZones.end());
  for (size_t j : reported) {
    const std::vector<std::string_view> zones = ZonesOf(store, j);
    // Data sets of one model run share their zones in one order: nothing
    // to look up.
    if (zones == baseZones) continue;
    const std::unordered_set<std::string_view> inReported(zones.begin(), zones.end());
    Notice notice;
    const int64_t count = ZonesMissing(zones, inBase, notice.Zones) + ZonesMissing(baseZones, inReported, notice.Zones);
    if (count == 0) continue;
    notice.Kind = NoticeKind::CompareZones;
    notice.DataSet = store.DataSets[j].Name;
    notice.Text = comparison.BaseName();
    notice.Count = count;
    notices.push_back(std::move(notice));
  }
  return notices;
}

}  // namespace corvane
