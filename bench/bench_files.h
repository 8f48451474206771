// Deterministic OD matrix and group files for the benchmarks: the same
// bytes on every machine and every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::bench {

struct ODFileShape {
  int32_t Zones = 0;
  int32_t DataSets = 0;
  bool Windows31J = true;    // else UTF-8
  bool CrLf = true;          // else LF alone
  bool IntraColumn = false;  // the own-zone column layout
  uint64_t Seed = 1;
};

// The name of zone `i` (from 0), in UTF-8. Names mix plain kanji with
// characters whose Windows-31J form has 0x5C as second byte (表, ソ, 能,
// 十) and with NEC and IBM extensions (①, 髙).
std::string ZoneName(int32_t i);

// The name of data set `d`, in UTF-8.
std::string DataSetName(int32_t d);

// The whole file, in its encoding: square data sets with row names equal
// to column names, one empty line between them. Cells are mostly 0 and
// small counts; the diagonal holds larger own-zone counts.
std::string MakeODFile(const ODFileShape& shape);

// A group file over the first `zones` zones: `groups` groups, zone i in
// group i % groups and every tenth zone also in group 0. Windows-31J, CR LF.
std::string MakeGroupFile(int32_t zones, int32_t groups);

// The same over the zones named `names` (UTF-8), in that order.
std::string MakeGroupFile(const std::vector<std::string>& names, int32_t groups);

// The long table of the formats benchmark: origin, destination and two
// value columns (am, pm) for every pair of kLongTableZones zones, 9 million
// lines, ASCII, CR LF.
inline constexpr int32_t kLongTableZones = 3000;

// The zone code of zone i: five digits with leading zeros, as survey codes are.
std::string LongTableCode(int32_t i);

// The value of data set d from zone o to zone e: mostly small counts,
// every seventh 0, larger on the diagonal.
int32_t LongTableValue(int32_t d, int32_t o, int32_t e);

std::string MakeLongTable();

// A sparse long table, origin, destination and one value column (trips):
// `pairs` distinct pairs over `zones` zones, as many from each origin
// (the first ones one more), in no column order within an origin, the
// origin's own zone among them; ASCII, CR LF. `code` names zone i.
std::string MakeSparseLongTable(int32_t zones, int64_t pairs, std::string (*code)(int32_t));

// The code of zone i as a 1 km mesh code is written (eight digits: the
// primary mesh, then the secondary and tertiary digits), distinct for
// every i under 64 × 6,400.
std::string MeshCode(int32_t i);

// UTF-8 to Windows-31J through iconv.
std::string ToWindows31J(const std::string& utf8);

}  // namespace corvane::bench
