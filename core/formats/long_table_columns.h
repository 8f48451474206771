// Which columns of a long table are what: found by their headings from the
// first lines of the file, or as the options say.
//
// The header is the first line with at least three cells after which at
// least three lines (all there are, when fewer) are as wide; title, unit
// and note lines above it are left out. A heading line of groups above it
// (「,,通勤,,通学,」 over 「発地,着地,男,女,男,女」) names the value columns
// with both (「通勤・男」).
//
// Headings are matched after NFKC, trimming and case folding: origin
// (発地, 出発地, 発ゾーン, origin, from, o, orig, …), destination (着地,
// 到着地, 着ゾーン, destination, dest, to, d, …) and data set (データセット,
// dataset, data set, 年度, 年次, シナリオ, scenario); コード/code or
// 名/名称/name after the word tells a code column from a name column. A
// heading that starts with a side's word and goes on (発地市区町村コード,
// origin_taz) is that side's, told code or name by how it ends.
// Every other column whose cells are numbers is a value column; columns of
// text are left unused. R's and pandas' row-number column (an empty or
// "Unnamed: 0" heading over 0 or 1, 2, 3, …) is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_source.h"
#include "core/text/text_format.h"

namespace corvane {

enum class LongLayout {
  Auto,     // by the headings
  Columns,  // by position: origin, destination, then one column per data set
  Stacked,  // by position: data set, origin, destination, value
};

// "auto", "columns" and "stacked"; false for anything else.
[[nodiscard]] bool ParseLongLayout(std::string_view name, LongLayout& layout);

// Which column stands for a zone when both a code and a name column do.
enum class ZoneKey {
  Auto,  // the code where both columns are there, the cells as they are
  Code,  // the code; the name is kept as the zone's label, and a cell of a
         // code and a name (13101_千代田区, :0241) gives its code as the zone
         // and its name as the label
  Name,  // the name; the code column is left unused
};

// "code" and "name"; false for anything else.
[[nodiscard]] bool ParseZoneKey(std::string_view name, ZoneKey& key);

// What a column is read for.
enum class LongRole : uint8_t {
  Unused,
  Origin,
  OriginName,  // the label of the origin zone
  Destination,
  DestinationName,
  DataSet,
  Value,
  Split,      // each of its values times each value column is a data set
  RowNumber,  // R's and pandas' line numbers, left out
};

// The role's word as the planner sees it: 発地, 発地名, 着地, 着地名,
// データセット, 値, 分割, 使わない.
std::string_view LongRoleName(LongRole role);

// What the options say; an empty text leaves the guess. A column is named
// by its heading (as matched) or, when no heading is that, by its number
// from 1.
struct LongColumnChoice {
  std::string Origin, Destination, DataSet, SplitBy;
  std::string OriginName, DestinationName;  // the zones' names beside their code columns
  std::vector<std::string> Values;          // the value columns, all of them
  ZoneKey Key = ZoneKey::Auto;
  int64_t HeaderLine = 0;  // from 1; 0: found from the lines
  // The window's dialog gives every role: the columns it does not name
  // are unused, whatever their cells.
  bool AllGiven = false;

  bool Empty() const {
    return Origin.empty() && Destination.empty() && DataSet.empty() && SplitBy.empty() && OriginName.empty() &&
           DestinationName.empty() && Values.empty() && HeaderLine == 0 && !AllGiven;
  }
};

// The first lines of a file, cut into cells (decoded and trimmed).
struct LongSample {
  std::vector<std::vector<std::string>> Lines;
  bool WholeFile = false;  // no line of the file comes after them
  // TAB when more of the lines hold a TAB and no comma than hold a comma.
  char Separator = ',';
  std::vector<std::string> Texts;     // each line as decoded
  std::vector<uint64_t> Ends;         // the offset after each line
  std::vector<uint64_t> ReplacedAfter;  // the U+FFFD the decoding gave up to the end of each line
};

// The first `count` lines of `source`.
LongSample ReadLongSample(const ByteSource& source, const TextFormat& format, size_t count);

// The columns as found.
struct LongColumns {
  size_t Header = 0;     // the header's index in the sample
  size_t Top = 0;        // the first heading line's: the header's, or the group line's above it
  size_t FirstData = 0;  // the index of the line after the heading lines
  size_t Width = 0;      // the header's cells up to its last non-empty one
  std::vector<LongRole> Roles;         // per column of the header
  std::vector<std::string> Headings;   // per column, as the heading lines name it
  bool Positional = false;             // no heading was recognised: origin, destination, values by position
  // Columns the guess (not the options) left unused, in order.
  std::vector<size_t> LeftUnused;
  // Columns of text whose values repeat in the first lines (目的種類, 交通手段).
  std::vector<size_t> Dimensions;

  size_t Find(LongRole role) const;  // the first column of `role`, or Roles.size()
  std::vector<size_t> All(LongRole role) const;
};

// Finds the header and the columns in `sample`. False with `message` (a
// line ending in CR LF) when there is no header, the header lacks the
// columns it needs, or an option names a column the header does not have.
[[nodiscard]] bool FindLongColumns(const LongSample& sample, LongLayout layout, const LongColumnChoice& choice,
                                   LongColumns& columns, std::string& message);

// The name a value column gives its data sets: its heading, or 「3 列目」
// when it has none.
std::string ValueColumnName(const LongColumns& columns, size_t column);

// How a choice names `column`: by its heading when the file has one
// heading line and no other column has that heading, else by its number
// from 1.
std::string ColumnReference(const LongColumns& columns, size_t column);

// The choice that gives each column the role `roles` gives it (every
// role given), the header on line `headerLine` (from 1; 0: found from the
// lines).
LongColumnChoice ChoiceOfRoles(const LongColumns& columns, const std::vector<LongRole>& roles, int64_t headerLine);

// What the long-columns notice says of the columns: 発地: 1 列目「O」、…
std::string LongColumnsUsage(const LongColumns& columns);

}  // namespace corvane
