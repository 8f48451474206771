// One notice as plain data: its kind, which file, where, and what.
// The checks that make notices, and their text, live with the notices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class NoticeKind {
  TextCell,          // cells without a leading number, read as 0
  PartialNumber,     // cells whose leading number is followed by other text
  Rounded,           // cells with a fraction, rounded to integers
  TotalLikeZone,     // a zone named like a total (合計, total, …)
  EmptyDataSet,      // a data set without a data line
  PaddedName,        // a zone name with white space kept at an end
  DuplicateZone,     // a name twice among one data set's row names
  ReplacedBytes,     // bytes that did not decode became U+FFFD
  GroupZoneMissing,  // a group member that no data set has
  GroupNoZone,       // a group none of whose members is an OD zone
  GroupLabelShared,  // a group member that is the name of several zones, matched to none
  DuplicatePair,     // long tables: origin-destination pairs on more than one line, added up
  SkippedLine,       // long tables: lines left out for their empty first cell while another cell is not
  LongColumns,       // long tables: which columns were read for what, when a column was left unused or guessed
  LongDimension,     // long tables: a text column whose values repeat, added up unless it splits the data sets
  WideLine,          // long tables and matrix files: lines with cells past the header's columns
  TotalLine,         // long tables: lines of a total (合計, 計, …) left out
  ReadAsLong,        // a file that is no OD matrix file, read as a long table
  GroupMarks,        // group files: a "no" mark (0, ×, FALSE) read as not a member, or counted as one
  GroupColumns,      // group files: a label column beside the zone codes, not read as a group
  GroupEverything,   // a group that holds every zone
  IntraHeading,      // matrix files: an own-zone column whose heading is no own-zone word
  NumberForm,        // cells in Japanese number forms (１２３, ▲5) read as numbers
  SuppressedCell,    // cells of a suppression mark alone (X, *, …) read as 0
  CodePrefix,        // every zone a code with something around it (:0241, 13101_千代田区)
  NearDuplicateZone, // two zones that differ only in leading zeros, a trailing .0, width or white space
  OmxLookup,         // OMX files: which lookup gave the zone names
  OmxMatrixSkipped,  // OMX files: a matrix left out for infinite or out-of-range values
  CompareZones,      // a report against a base: zones that only one of the two data sets has
  RecipeFileChanged, // recipes: an input file whose SHA-256 is no longer the one the recipe keeps
  SparseOmx,         // OMX files: a matrix the file holds far fewer bytes of than its shape declares
  MapZones,          // the map: OD zones without a shape, or shapes without an OD zone
};

// The identifier of a kind in machine-readable output: "text-cell", …
std::string_view NoticeKindId(NoticeKind kind);

// Which input a notice is about.
enum class NoticeFile { OD, Groups, Zones };

// One cell that a notice names.
struct NoticePlace {
  std::string Row;
  std::string Column;
  std::string Text;
  int64_t Line = 0;  // a long table's line, counted from 1; 0: none
};

struct Notice {
  NoticeKind Kind = NoticeKind::TextCell;
  NoticeFile File = NoticeFile::OD;
  // Fields that do not apply to the kind are left empty.
  std::optional<std::string> DataSet;
  std::optional<std::string> Row;
  std::optional<std::string> Column;
  std::optional<std::string> Group;
  std::optional<std::string> Text;
  std::optional<int64_t> Count;
  std::optional<std::string> Suggestion;
  // rounded, whole numbers: the shift's share of the data set's total
  // ("23.3 %"); absent in the decimals mode.
  std::optional<std::string> Share;
  // group-marks: whether the mark in Text was counted as a membership.
  std::optional<bool> Member;
  // sparse-omx: the bytes of the matrix the file holds, and those its shape declares.
  std::optional<int64_t> StoredBytes;
  std::optional<int64_t> DeclaredBytes;
  // text-cell and partial-number: the first five cells, in file order (the
  // first of them is also in Row, Column and Text).
  std::vector<NoticePlace> Places;
  // replaced-bytes, skipped-line, wide-line and total-line: the first five
  // line numbers, counted from 1.
  std::vector<int64_t> Lines;
  // compare-zones and map-zones: the first ten zones named.
  std::vector<std::string> Zones;
};

}  // namespace corvane
