// Excel workbooks (.xlsx), written with libxlsxwriter.
//
// A sheet is given as TAB-separated text (cells split at TAB, lines ending
// in CR LF or LF), as the reports make it, with how many of its first rows
// are headings and how many of its first columns are labels. Headings and
// labels are always text, so that a zone code keeps its leading zeros; any
// other cell that is a plain decimal number (-12, 3.500) is a number shown
// with thousands separators and its own count of decimals, and everything
// else is text. A row whose label is 「計」 and a column whose heading is
// 「計」 are bold. The headings and labels are frozen, and each column is
// as wide as its contents (a CJK character counted twice).
//
// The same sheets give the same bytes: the document's times are fixed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/table_shading.h"

namespace corvane {

// Excel's limits of one sheet.
inline constexpr uint64_t kXlsxMaxRows = 1048576;
inline constexpr uint64_t kXlsxMaxColumns = 16384;

struct XlsxSheet {
  std::string Name;  // made valid and unique by WriteXlsx
  std::string_view TabText;
  uint32_t HeadingRows = 1;
  uint32_t LabelColumns = 1;  // a large count makes every cell text
  // Cells of the first column that name a sheet of the workbook by its
  // valid name link to it (the contents sheet).
  bool LinksToSheets = false;
  // The cells past the headings and labels, short of a last 計 row and
  // column, shaded by a colour scale (a conditional format): sequential
  // from the least over the median to the most, or diverging from the
  // least over the centre to the most.
  Shading Shade{};
};

// Sheet names as Excel accepts them: the characters []:*?/\ become '_',
// apostrophes at either end are dropped, at most 31 UTF-16 units, never
// empty, and unique without regard to ASCII case (a later clash gets
// "(2)", "(3)", …). In the order given.
std::vector<std::string> ValidSheetNames(const std::vector<std::string>& names);

// Whether this build can write workbooks.
bool XlsxAvailable();

// Writes the sheets, in order, to the workbook at `path`, replacing it.
// Refuses a sheet beyond Excel's limits before anything is written. Gives
// false with the message to show.
[[nodiscard]] bool WriteXlsx(const std::vector<XlsxSheet>& sheets, const std::string& path, std::string& message);

}  // namespace corvane
