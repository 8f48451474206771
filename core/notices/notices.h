// Notices: what looks wrong in a file that was read and accepted.
//
// A notice changes nothing in the store and never fails a read; it tells
// the planner where the numbers may not mean what they seem (a text cell
// read as 0, a 合計 row taken for a zone, a group member spelt otherwise
// than in the OD file). Each has a kind, where it is, the text concerned
// and, where it stands for many, a count. Clean files give none.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/notice.h"
#include "core/text/cell_number.h"

namespace corvane {

struct GroupTable;
struct ODStore;

// The notice as one line of plain Japanese, without a line end, e.g.
// 「R2」: 数値でないセル 12 個を 0 として読みました（「千代田区」の行・「港区」の列「x」ほか）
std::string NoticeLine(const Notice& notice);

// How many notices a summary shows before 「ほか N 件」.
inline constexpr size_t kNoticesShown = 10;

// The first kNoticesShown notice lines, then 「ほか N 件」 when there are
// more; each line ends in CR LF.
std::string NoticeSummary(const std::vector<Notice>& notices);

// Every notice line, each ending in CR LF.
std::string NoticeLines(const std::vector<Notice>& notices);

// How many members a grouped group-zone-missing notice names.
inline constexpr size_t kGroupedMembersNamed = 3;

// The notices as a person reads them on screen: the OD file's own first,
// then the group file's, each in its order; and the members of one group
// that no data set has, when there are several, in one notice (group-zone-
// missing with Count and the first kGroupedMembersNamed in Zones) where the
// first of them stood. A member with a suggestion keeps its own notice, so
// that the suggestion shows.
std::vector<Notice> NoticesForReading(std::vector<Notice> notices);

// `name` with its invisible differences shown: ［全角空白］ for U+3000,
// ［空白］ for a space at either end, ［タブ］ for a tab, and ［U+XXXX］ for
// other characters that show nothing (controls, other spaces, zero-width
// characters).
std::string VisibleName(std::string_view name);

// Whether a zone text or a cell names a total rather than a zone: after
// NFKC and without any white space (「合　計」), in any letter case, one of
// 計, 合計, 総計, 小計, 総数, 全体, total, sum, or a place word or a place's
// name and 計 (市計, 区部計, 県計, 東京都計, 県内計, …), in brackets or not
// (「（市計）」, 【区計】), with a unit or a note in brackets after it or not
// (「合計（人）」, 「計 (千人)」).
bool IsTotalWord(std::string_view text);

// Whether a zone text is a code with something around it: ":0241",
// " 0241 ", "13101_千代田区" (a code alone, "0241", is not). When it is,
// `code` is the code ("13101") and `rest` the name after it ("千代田区"),
// or empty.
bool SplitCodeForm(std::string_view name, std::string_view& code, std::string_view& rest);

// The column of a data set's own-zone cells, for CellTally.
inline constexpr int32_t kIntraColumn = -1;

// What the cells of a range of data lines gave, gathered as they are read.
// Only cells that left the plain fast path reach it, so a clean file costs
// nothing. Rows count within the data set. A text is UTF-8 when `Decoded`,
// else the cell's bytes in the file's encoding.
struct CellTally {
  static constexpr size_t kPlacesKept = 5;
  struct Place {
    int32_t Row = 0;
    int32_t Column = 0;
    std::string Text;
    bool Decoded = false;
    int64_t Line = 0;  // a long table's line (within its chunk until the chunks are joined); 0: none
  };
  // Where a tally stood, to go back to when a line is read again.
  struct Mark {
    int64_t TextCells, PartialCells, FormCells, SuppressedCells, RoundedCells, RoundingNanos;
    size_t TextPlaces, PartialPlaces, FormPlaces, SuppressedPlaces;
  };
  int64_t TextCells = 0;
  std::vector<Place> TextPlaces;
  int64_t PartialCells = 0;
  std::vector<Place> PartialPlaces;
  int64_t FormCells = 0;  // Japanese number forms
  std::vector<Place> FormPlaces;
  int64_t SuppressedCells = 0;
  std::vector<Place> SuppressedPlaces;
  int64_t RoundedCells = 0;
  // The sum of (rounded − exact) in units of 10^-9, so that any split of
  // the lines gives the same total.
  int64_t RoundingNanos = 0;

  void Note(const CellNumber& number, int32_t row, int32_t column, std::string_view text, bool decoded = false,
            int64_t line = 0) {
    if (number.Shape != CellShape::Number || number.Rounded) NoteUnusual(number, row, column, text, decoded, line);
  }
  // Moves the lines of the places on by `lines`.
  void ShiftLines(int64_t lines);
  Mark Save() const {
    return {TextCells,         PartialCells,         FormCells,         SuppressedCells,        RoundedCells,
            RoundingNanos,     TextPlaces.size(),    PartialPlaces.size(), FormPlaces.size(), SuppressedPlaces.size()};
  }
  void Restore(const Mark& mark);
  // Adds the tally of the lines that follow this one's.
  void Append(CellTally&& later);

 private:
  void NoteUnusual(const CellNumber& number, int32_t row, int32_t column, std::string_view text, bool decoded,
                   int64_t line);
};

// Lines that gave a notice, counted as they are read, in any order; the
// notice gives the count and the first five lines.
struct LineTally {
  int64_t Count = 0;
  std::vector<int64_t> Lines;  // at most five of each range of lines: its first

  void Note(int64_t count, int64_t line) {
    if (count == 0) return;
    Count += count;
    if (Lines.size() < CellTally::kPlacesKept) Lines.push_back(line);
  }
  void Append(const LineTally& other);
  // Appends the notice of `kind` when anything was counted.
  void AppendNotice(NoticeKind kind, NoticeFile file, std::vector<Notice>& notices) const;
};

// Characters that did not decode (U+FFFD), counted with their lines.
struct ReplacedTally : LineTally {
  // Appends the replaced-bytes notice when anything was replaced.
  void AppendNotice(NoticeFile file, std::vector<Notice>& notices) const {
    LineTally::AppendNotice(NoticeKind::ReplacedBytes, file, notices);
  }
};

// One line per kind of notice, in the order of each kind's first: the
// first notice's line, and 「（ほか N 件）」 when the kind has more.
std::vector<std::string> NoticeLinesByKind(const std::vector<Notice>& notices);

// Appends the text-cell, partial-number, number-form, suppressed-cell and
// rounded notices of one data set's tally, in that order; `place` gives the names of a tally's place.
//
// The rounded notice of a store of whole numbers gives the shift's share of
// the data set's total and the advice to keep decimals; in the decimals
// mode it is about the digits past the sixth decimal.
void AppendTallyNotices(const CellTally& tally, const ODStore& store, size_t dataSet,
                        const std::function<NoticePlace(const CellTally::Place&)>& place, std::vector<Notice>& notices);

// The sum of the rounding shifts with two decimals and a sign: "+0.35",
// "-1.20", "0.00".
std::string RoundingSumText(int64_t nanos);
// The same with all nine decimals: "+0.000000300".
std::string NanosText(int64_t nanos);

// A shift of `nanos` (10^-9) as a share of data set `dataSet`'s total as
// written (its rounded total less the shift), one decimal: "23.3 %".
std::string RoundingShareText(const ODStore& store, size_t dataSet, int64_t nanos);

// The notices that a data set's names give after an accepted read, appended
// in row order: a zone named like a total, a name with white space kept at
// an end, a name twice among the row names; and a data set without data
// lines. For an accepted store only (rows equal columns).
void AppendNameNotices(const ODStore& store, size_t dataSet, std::vector<Notice>& notices);

// Whether the heading of a matrix file's own-zone column says what it is
// (自地区内, 自ゾーン内, 内々, 域内, 対角, intra, intrazonal, diagonal,
// within, …), after NFKC, without white space and in any case.
bool IsOwnZoneHeading(std::string_view heading);

// The notices about a store's zones as a whole, after an accepted read of
// any shape, appended: a code-prefix notice when every zone is a code with
// something around it (:0241, " 0241 ", 13101_千代田区), and a
// near-duplicate-zone notice for each two zones that become equal after
// NFKC, trimming, dropping a trailing .0 and the leading zeros of an
// all-digit text (01101 and 1101, 13101 and 13101.0).
void AppendZoneNotices(const ODStore& store, std::vector<Notice>& notices);

// Whether group g of a group file with two groups or more holds every zone
// of the file (of two or more): a column filled throughout beside others,
// seldom what was meant (a 0 read as a membership). A file of one group
// that lists its members alone is no such case.
bool FilledThroughout(const GroupTable& groups, int32_t g);

// Appends the group-everything notice of group g.
void AppendGroupEverything(const GroupTable& groups, int32_t g, std::vector<Notice>& notices);

// Whenever both files are loaded: every group member that no data set of
// the OD file has (with a suggestion where one OD zone is that name spelt
// otherwise), every group none of whose members is an OD zone, and every
// group that holds every OD zone (of two or more) unless the group file
// alone said so (FilledThroughout). In group order; a group's own notices
// come before those of its members.
std::vector<Notice> CheckGroupZones(const ODStore& store, const GroupTable& groups);

}  // namespace corvane
