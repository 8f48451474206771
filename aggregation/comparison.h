// A report against a base: every number of the report or the OD table is
// also worked out on one base data set (of the file read, or of a second
// file), and the text then holds up to three blocks, the values, their
// differences from the base and their ratios to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/store/notice.h"
#include "core/store/od_store.h"

namespace corvane {

// The three blocks of a compared report, in the order they are written.
enum class CompareBlock { Value = 0, Difference = 1, Ratio = 2 };
inline constexpr size_t kCompareBlocks = 3;

struct Comparison {
  // The base's store (the store reported on, or a second one) and its data
  // set; no store: no comparison. The store must outlive the report.
  const ODStore* Base = nullptr;
  size_t DataSet = 0;
  // The blocks written, by CompareBlock; they always stand in that order.
  std::array<bool, kCompareBlocks> Show{true, true, true};

  bool On() const { return Base != nullptr; }
  // The base data set's name, or empty when the store has no such data set.
  std::string BaseName() const;
};

// The ratio value ÷ base with three decimals, half to even ("1.250",
// "-0.333"), or 「－」 when the base is 0.
std::string RatioText(int64_t value, int64_t base);

// The most characters WriteCompareCell writes, its TAB included.
inline constexpr size_t kMaxCompareCell = 28;

// Writes the cell of `block` for `value` against `base` (the value itself,
// value − base, or the ratio) and its TAB at `out`, which has room for
// kMaxCompareCell characters; gives the end of what it wrote. Both are in
// the unit of a store of `decimals` (whole numbers for 0, else millionths
// written with that many decimals); the ratio is the same in either.
char* WriteCompareCell(char* out, CompareBlock block, int64_t value, int64_t base, int decimals = 0);

// The title line's text of a block: 「値」, 「差（X − 基準 Y）」 or
// 「比（X ÷ 基準 Y）」, X the data sets reported (their names joined by
// ":") and Y the base data set.
std::string CompareBlockTitle(CompareBlock block, const std::string& reported, const std::string& base);

// One compare-zones notice for each of the `reported` data sets of `store`
// whose zones are not those of the base data set: the count of zones that
// stand on one side only and the first ten of them (the reported data set's
// own first, then the base's), in store order. Such a zone counts as 0 on
// the side that lacks it.
std::vector<Notice> CompareZoneNotices(const ODStore& store, const std::vector<size_t>& reported,
                                       const Comparison& comparison);

}  // namespace corvane
