// Every text the core gives to the user, in one place. Every line of a
// whole message ends in CR LF, as the window shows it and the command line
// prints it; the pieces put into messages (reasons, names) carry none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::messages {

// A file that cannot be opened or read: this line, then the path and the
// reason on the next.
inline constexpr std::string_view kCannotOpen = "ファイルを開けません。";

// The reasons the system gives for a failed open or read.
inline constexpr std::string_view kReasonNotFound = "ファイルまたはフォルダーが見つかりません。";
inline constexpr std::string_view kReasonAccessDenied = "アクセスが拒否されました。";
inline constexpr std::string_view kReasonIsFolder = "ファイルではなくフォルダーです。";
inline constexpr std::string_view kReasonNotAFolder = "パスの途中にフォルダーでないものがあります。";
inline constexpr std::string_view kReasonNotRegularFile = "通常のファイルではありません。";
inline constexpr std::string_view kReasonPathTooLong = "パスが長すぎます。";
inline constexpr std::string_view kReasonLinkLoop = "シンボリックリンクが循環しています。";
inline constexpr std::string_view kReasonIoError = "読み取り中に入出力エラーが起きました。";
inline constexpr std::string_view kReasonOutOfMemory = "メモリが足りません。";
inline constexpr std::string_view kReasonTooManyOpenFiles = "開いているファイルが多すぎます。";
// The reason given when a file changed while it was being read.
inline constexpr std::string_view kReasonChangedWhileRead =
    "読み込み中にファイルが変更されました。もう一度読み込んでください。";

// Stands for the code point of a character that is not valid UTF-8, where
// a message names a character by its code point.
inline constexpr std::string_view kInvalidByteSequence = "不正なバイト列";

// A read that ran out of memory.
inline constexpr std::string_view kReadOutOfMemory = "メモリが足りないため、ファイルを読み込めません。\r\n";
// An OD matrix file with more names or cells than the store can hold.
inline constexpr std::string_view kTooLarge = "データが大きすぎるため、ファイルを読み込めません。\r\n";

// A store that would take more memory than the read may use: `zones` (of
// the largest data set) and `dataSets` say why, then what it needs and the
// budget, in bytes with their digits grouped.
inline std::string GroupedDigits(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}
// `decimals`: the store keeps decimals, 8 bytes a value instead of 4.
inline std::string OverMemoryBudget(uint64_t zones, uint64_t dataSets, uint64_t needed, uint64_t budget,
                                    bool decimals = false) {
  return std::string(kTooLarge) + "地区 " + GroupedDigits(zones) + " 個・データセット " + GroupedDigits(dataSets) +
         " 個の OD 表には " + GroupedDigits(needed) + " バイトのメモリが要りますが、使えるのは " + GroupedDigits(budget) +
         " バイトまでです。\r\n" +
         (decimals ? "小数を保つため、値ごとに整数の 2 倍のメモリを使っています。小数を保たずに読み込むと約半分で済みます。\r\n"
                   : "") +
         "地区やデータセットを減らすか、メモリの多いコンピューターで読み込んでください。\r\n";
}

inline std::string DataSetSumsTooLarge(std::string_view dataSet) {
  return "データセット「" + std::string(dataSet) +
         "」の値の合計が大きすぎるため、小数を保って読み込めません（値の絶対値の合計は 2,305,843,009,213 まで）。\r\n";
}

// A headline, then on the next line the path and the reason.
inline std::string WithPathAndReason(std::string_view headline, std::string_view path, std::string_view reason) {
  std::string text(headline);
  text += "\r\n";
  text += path;
  text += ": ";
  text += reason;
  text += "\r\n";
  return text;
}

// "ファイルを開けません。", then on the next line the path and the reason.
inline std::string CannotOpen(std::string_view path, std::string_view reason) {
  return WithPathAndReason(kCannotOpen, path, reason);
}

// A data line with a cell outside the 32-bit range.
inline void AppendOutOfRange(std::string& text, std::string_view dataSet, std::string_view row) {
  text += "「";
  text += dataSet;
  text += "」の「";
  text += row;
  text += "」の行に範囲外の数値があります。\r\n";
}

// A data set whose numbers of zones down and across differ.
inline void AppendZoneCountsDiffer(std::string& text, std::string_view dataSet) {
  text += "「";
  text += dataSet;
  text += "」で縦と横の地域数が異なっています。\r\n";
}

// A data set whose zone names down and across are out of step at one position.
inline void AppendZoneNamesOutOfStep(std::string& text, std::string_view dataSet) {
  text += "「";
  text += dataSet;
  text += "」で縦と横の地域名がずれています。\r\n";
}

// Long tables.
inline constexpr std::string_view kLongNoHeader = "縦持ちの表に見出しの行がありません。\r\n";
inline constexpr std::string_view kLongColumnsHeaderShort =
    "縦持ちの表の見出しの列が足りません。列は「発地, 着地, 値1, 値2, …」の順です。\r\n";
inline constexpr std::string_view kLongStackedHeaderShort =
    "縦持ちの表の見出しの列が足りません。列は「データセット, 発地, 着地, 値」の順です。\r\n";
// Headings that name the origin and the destination over no column of numbers.
inline constexpr std::string_view kLongNoValueColumn =
    "縦持ちの表に値の列がありません。発地と着地のほかに、数値の列が要ります。\r\n";

// A header line asked for that the file does not have.
inline std::string LongNoHeaderAt(int64_t line) {
  return "縦持ちの表に見出しの行（" + std::to_string(line) + " 行目）がありません。\r\n";
}
// A column an option names that the header does not have.
inline std::string LongNoColumn(std::string_view column, int64_t headerLine) {
  return "縦持ちの表の見出し（" + std::to_string(headerLine) + " 行目）に「" + std::string(column) + "」の列がありません。\r\n";
}
// The line a failed long-table read took as its header, for the details.
inline std::string DetailLongHeader(int64_t line, std::string_view text) {
  return "見出しとして " + std::to_string(line) + " 行目「" + std::string(text) + "」を読みました。\r\n";
}
// The roles of a long table's columns.
inline constexpr std::string_view kRoleOrigin = "発地";
inline constexpr std::string_view kRoleOriginName = "発地名";
inline constexpr std::string_view kRoleDestination = "着地";
inline constexpr std::string_view kRoleDestinationName = "着地名";
inline constexpr std::string_view kRoleDataSet = "データセット";
inline constexpr std::string_view kRoleValue = "値";
inline constexpr std::string_view kRoleSplit = "分割";
inline constexpr std::string_view kRoleUnused = "使わない";
// A column without a heading, by its number from 1: 「3 列目」.
inline std::string ColumnNumber(size_t column) { return std::to_string(column) + " 列目"; }
// Joins two headings or a heading and a value into one name: 「通勤・男」.
inline constexpr std::string_view kNameJoiner = "・";

// A line of a long table (numbered from 1) without its origin or destination.
inline void AppendLineWithoutZone(std::string& text, uint64_t line) {
  text += std::to_string(line);
  text += " 行目に発地か着地がありません。\r\n";
}

// The pair's words: 「data set」の「origin」から「destination」.
inline std::string PairText(std::string_view dataSet, std::string_view origin, std::string_view destination) {
  std::string text = "「";
  text += dataSet;
  text += "」の「";
  text += origin;
  text += "」から「";
  text += destination;
  text += "」";
  return text;
}

// A value of a long table outside the 32-bit range, and a sum of a pair's
// repeated lines outside it.
inline void AppendPairOutOfRange(std::string& text, std::string_view pair, uint64_t line) {
  text += pair;
  text += "への値が範囲外です（";
  text += std::to_string(line);
  text += " 行目）。\r\n";
}
inline void AppendPairSumOutOfRange(std::string& text, std::string_view pair) {
  text += pair;
  text += "への値の合計が範囲外です。\r\n";
}

// The line that ends a list of problems cut short.
inline void AppendMoreProblems(std::string& text, size_t more) {
  text += "ほかに ";
  text += std::to_string(more);
  text += " 件の問題があります。\r\n";
}

// OMX files: this line, then the path and the reason.
inline constexpr std::string_view kNotOmx = "OMX ファイルとして読み込めません。";
inline constexpr std::string_view kOmxReasonNotHdf5 = "HDF5 のファイルではありません。";
inline constexpr std::string_view kOmxReasonDamaged = "HDF5 のファイルですが、壊れているか途中で切れています。";
inline constexpr std::string_view kOmxReasonNoAttributes = "OMX_VERSION か SHAPE の属性がありません。";
inline constexpr std::string_view kOmxReasonBadShape = "SHAPE の属性が 2 つの数ではありません。";
inline std::string OmxReasonNotSquare(long long rows, long long cols) {
  return "行列が正方形ではありません（SHAPE が " + std::to_string(rows) + "×" + std::to_string(cols) + "）。";
}
inline std::string OmxReasonOtherShape(std::string_view matrix) {
  return "「" + std::string(matrix) + "」の形が SHAPE と違います。";
}
inline constexpr std::string_view kOmxReasonExternalLink = "外部のファイルへのリンクは読みません。";
inline std::string OmxReasonNotNumeric(std::string_view matrix) {
  return "「" + std::string(matrix) + "」は数値の行列ではないか、読み取れません。";
}
inline constexpr std::string_view kOmxReasonNoMatrix = "行列がありません。";
inline std::string OmxReasonNoMatrixNamed(std::string_view matrix) {
  return "行列「" + std::string(matrix) + "」がありません。";
}
inline std::string OmxReasonNoLookup(std::string_view lookup) {
  return "対応表「" + std::string(lookup) + "」がないか、長さが行列の大きさと違います。";
}
inline std::string OmxReasonNulInName(std::string_view lookup) {
  return "対応表「" + std::string(lookup) + "」の地区名に NUL 文字があります。";
}
inline std::string NotOmx(std::string_view path, std::string_view reason) {
  return WithPathAndReason(kNotOmx, path, reason);
}
inline constexpr std::string_view kOmxUnavailable =
    "この Corvane は HDF5 なしで作られているため、OMX ファイルを読み書きできません。\r\n";

// Zone files (the map's geometry): refused with the path and a reason.
inline constexpr std::string_view kNotAZoneFile = "地区の形のファイルとして読み込めません。";
inline constexpr std::string_view kZoneReasonUnknownFormat =
    "GeoJSON、Shapefile、GeoPackage のどれとしても開けませんでした。";
inline constexpr std::string_view kZoneReasonNoLayer = "レイヤーがありません。";
inline constexpr std::string_view kZoneReasonNoField = "属性の列がありません（地区名か地区コードの列が要ります）。";
inline constexpr std::string_view kZoneReasonNoShape = "面（ポリゴン）も点もありません。";
inline constexpr std::string_view kZoneReasonProjection = "座標を平面の座標に変換できませんでした。";
inline std::string NotAZoneFile(std::string_view path, std::string_view reason) {
  return WithPathAndReason(kNotAZoneFile, path, reason);
}
inline constexpr std::string_view kZoneFilesUnavailable =
    "この Corvane は GDAL なしで作られているため、地区の形のファイルを読めません。\r\n";
// A zone field the file lacks, with the fields it has.
inline std::string NoZoneField(std::string_view field, const std::vector<std::string>& fields) {
  std::string text = "地区の形のファイルに列「" + std::string(field) + "」がありません。列: ";
  for (size_t i = 0; i < fields.size(); ++i) text += (i > 0 ? "、" : "") + std::string(fields[i]);
  return text + "\r\n";
}

// Writing. A file that cannot be written: this line, then the path and the reason.
inline constexpr std::string_view kCannotWrite = "ファイルに書き込めません。";
// The reasons only a write meets; the others are those of a failed open.
inline constexpr std::string_view kReasonDiskFull = "ディスクの空きが足りません。";
inline constexpr std::string_view kReasonQuotaExceeded = "ディスクの使用量の上限を超えました。";
inline constexpr std::string_view kReasonFileTooLarge = "ファイルが大きすぎます。";
inline constexpr std::string_view kReasonWriteIoError = "書き込み中に入出力エラーが起きました。";
inline constexpr std::string_view kReasonNotOpenForWriting = "書き込み先が開かれていません。";
inline constexpr std::string_view kReasonOutputClosed = "書き込み先が閉じられました。";
inline std::string CannotWrite(std::string_view path, std::string_view reason) {
  return WithPathAndReason(kCannotWrite, path, reason);
}
// A character the chosen encoding cannot hold; `codePoint` as "U+20BB7".
inline std::string NotInCp932(std::string_view character, std::string_view codePoint) {
  return "「" + std::string(character) + "」(" + std::string(codePoint) +
         ") は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n";
}
// Where such a character first stands: the line of the output (from 1) and its cell.
inline std::string NotInCp932At(std::string_view character, std::string_view codePoint, int64_t line,
                                std::string_view cell) {
  return "「" + std::string(character) + "」(" + std::string(codePoint) + "): " + std::to_string(line) + " 行目「" +
         std::string(cell) + "」\r\n";
}
// After ten such characters, how many more there are.
inline std::string MoreCharacters(size_t more) { return "ほかに " + std::to_string(more) + " 文字あります。\r\n"; }
// A data-set or zone name (`what`) that the OD matrix file cannot give back.
inline constexpr std::string_view kDataSetName = "データセット名";
inline constexpr std::string_view kZoneName = "地域名";
inline std::string NameNotWritable(std::string_view what, std::string_view name) {
  return std::string(what) + "「" + std::string(name) +
         "」は OD行列ファイルに書けません（空の名前、CR を含む名前、読み戻せない引用符を含む名前）。\r\n";
}
// What an OMX file cannot hold.
inline std::string OmxNameNotWritable(std::string_view name) {
  return "データセット名「" + std::string(name) + "」は OMX ファイルの行列の名前にできません（空の名前、/ を含む名前）。\r\n";
}
inline std::string OmxNameTwice(std::string_view name) {
  return "データセット名「" + std::string(name) + "」が二つ以上あるため、OMX ファイルに書けません。\r\n";
}
inline std::string OmxZonesDiffer(std::string_view dataSet, std::string_view first) {
  return "データセット「" + std::string(dataSet) + "」の地域が「" + std::string(first) +
         "」と違うため、OMX ファイルに書けません（OMX の行列はすべて同じ地域を持ちます）。\r\n";
}

inline std::string LongZonesDiffer(std::string_view dataSet, std::string_view first) {
  return "データセット「" + std::string(dataSet) + "」の地域が「" + std::string(first) +
         "」と違うため、縦持ちの表に書けません（縦持ちの表のデータセットはすべて同じ地域を持ちます）。\r\n";
}

// ---- Notices after an accepted read: one line each, without a line end ----

inline std::string InBrackets(std::string_view text) { return "「" + std::string(text) + "」"; }

// One cell a notice names: 「row」の行・「column」の列「text」.
inline std::string NoticeCell(std::string_view row, std::string_view column, std::string_view text) {
  return InBrackets(row) + "の行・" + InBrackets(column) + "の列" + InBrackets(text);
}
// One cell of a long table: 12 行目「text」.
inline std::string NoticeLineCell(int64_t line, std::string_view text) {
  return std::to_string(line) + " 行目" + InBrackets(text);
}
// The cells' notices name their first cell (`cell`, empty when none) and
// say ほか when there are more.
inline std::string CellsNamed(std::string_view cell, bool more) {
  if (cell.empty()) return {};
  return "（" + std::string(cell) + (more ? "ほか" : "") + "）";
}
// 「data set」: <what> N 個<how>（first cell ほか）
inline std::string CellsNotice(std::string_view dataSet, std::string_view what, int64_t count, std::string_view how,
                               std::string_view cell, bool more) {
  return InBrackets(dataSet) + ": " + std::string(what) + " " + std::to_string(count) + " 個" + std::string(how) +
         CellsNamed(cell, more);
}
inline std::string NoticeTextCells(std::string_view dataSet, int64_t count, std::string_view cell, bool more) {
  return CellsNotice(dataSet, "数値でないセル", count, "を 0 として読みました", cell, more);
}
inline std::string NoticePartialNumbers(std::string_view dataSet, int64_t count, std::string_view cell, bool more) {
  return CellsNotice(dataSet, "数値のあとに文字が続くセル", count, "を、先頭の数値として読みました", cell, more);
}
// `shift`: the sum of (rounded − exact) with two decimals and its sign.
inline constexpr std::string_view kNoShare = "－";
inline constexpr std::string_view kTinyShare = "0.1 % 未満";
// `share`: the shift as a share of the data set's total ("23.3 %").
inline std::string NoticeRounded(std::string_view dataSet, int64_t count, std::string_view shift, std::string_view share) {
  return InBrackets(dataSet) + ": 小数のあるセル " + std::to_string(count) + " 個を整数に丸めました（丸めによる合計の増減 " +
         std::string(shift) + "、合計の " + std::string(share) +
         "）。小数のまま集計するには「小数を保つ」（--decimals N）を使います";
}
// The decimals mode: cells with more than six decimals.
inline std::string NoticeRoundedMicros(std::string_view dataSet, int64_t count, std::string_view shift) {
  return InBrackets(dataSet) + ": 小数点以下が 7 桁以上のセル " + std::to_string(count) +
         " 個を小数点以下 6 桁に丸めました（0.5 は偶数側へ。丸めによる合計の増減 " + std::string(shift) + "）";
}
inline std::string NoticeTotalLikeZone(std::string_view dataSet, std::string_view zone) {
  return InBrackets(dataSet) + ": 地区" + InBrackets(zone) +
         "は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります";
}
inline std::string NoticeEmptyDataSet(std::string_view dataSet) {
  return InBrackets(dataSet) + ": データ行がありません。集計表ではすべて 0 の行になります（表の上の題名の行かもしれません）";
}
// `shown`: the name with its white space made visible; `bare`: without it.
inline std::string NoticePaddedName(std::string_view dataSet, std::string_view shown, std::string_view bare) {
  return InBrackets(dataSet) + ": 地区名" + InBrackets(shown) + "の前後に空白があります。空白のない" + InBrackets(bare) +
         "とは一致しません";
}
inline std::string NoticeDuplicateZone(std::string_view dataSet, std::string_view zone, int64_t count) {
  return InBrackets(dataSet) + ": 地区名" + InBrackets(zone) + "が縦に " + std::to_string(count) +
         " 回あります。集計には最初のものを使います";
}
inline constexpr std::string_view kODFile = "OD行列ファイル";
inline constexpr std::string_view kGroupFile = "グループ定義ファイル";
// `lines`: "12 行目、40 行目" for the first lines; ほか when there are more.
// A file without lines (OMX) gives none, and the count stands alone.
inline std::string NoticeReplacedBytes(std::string_view file, int64_t count, std::string_view lines, bool more) {
  std::string text = std::string(file) + ": 読めないバイト " + std::to_string(count) + " か所を U+FFFD（\xEF\xBF\xBD）に置き換えました";
  if (!lines.empty()) text += "（" + std::string(lines) + (more ? "ほか" : "") + "）";
  return text;
}
inline std::string LineNumber(int64_t line) { return std::to_string(line) + " 行目"; }
inline constexpr std::string_view kListSeparator = "、";
// `suggestion` empty: no OD zone looks like the one meant.
inline std::string NoticeGroupZoneMissing(std::string_view group, std::string_view member, std::string_view suggestion) {
  std::string line = "グループ" + InBrackets(group) + "の" + InBrackets(member) + "は OD行列ファイルのどのデータセットにもありません";
  if (!suggestion.empty()) line += "（" + InBrackets(suggestion) + "のことでしょうか）";
  return line;
}
// Several members of one group that no data set has: their count and the
// first of them, `names` as "「A」「B」", with ほか when there are more.
inline std::string NoticeGroupZonesMissing(std::string_view group, int64_t count, std::string_view names, bool more) {
  return "グループ" + InBrackets(group) + "の " + std::to_string(count) + " 地区が OD 行列ファイルにありません（" +
         std::string(names) + (more ? "ほか）" : "）");
}
// A group member that is the name of several zones: `zones` as "「A」「B」".
inline std::string NoticeGroupLabelShared(std::string_view group, std::string_view member, int64_t count,
                                          std::string_view zones) {
  return "グループ" + InBrackets(group) + "の" + InBrackets(member) + "は " + std::to_string(count) + " 地区（" +
         std::string(zones) + "）の名称です。どの地区か決まらないため、グループに入れませんでした。コードで書いてください";
}
// A zone as the lists show it when another zone has the same name.
inline std::string LabelWithCode(std::string_view label, std::string_view code) {
  return std::string(label) + "（" + std::string(code) + "）";
}
inline std::string NoticeGroupNoZone(std::string_view group) {
  return "グループ" + InBrackets(group) + "の地区は、どれも OD行列ファイルにありません";
}
// Long tables: pairs on more than one line, added up; the first pair named.
inline std::string NoticeDuplicatePairs(std::string_view dataSet, int64_t count, std::string_view origin,
                                        std::string_view destination, bool more) {
  return InBrackets(dataSet) + ": 2 行以上にある発地・着地の組 " + std::to_string(count) + " 組の値を足し合わせました（" +
         InBrackets(origin) + "から" + InBrackets(destination) + (more ? "ほか）" : "）");
}
// Long tables: lines left out because their first cell is empty while
// another cell is not (a total line, or a line that lacks its origin).
// `notes`: some of them are title or note lines above or below the table.
inline constexpr std::string_view kSkippedNotes = "題名・注記";
inline std::string NoticeSkippedLines(int64_t count, std::string_view lines, bool more, bool notes) {
  return std::string(notes ? "題名・注記の行や先頭のセルが空の行 " : "先頭のセルが空の行 ") + std::to_string(count) +
         " 行を読み飛ばしました（" + std::string(lines) + (more ? "ほか" : "") + "）";
}
// Long tables: `usage` says which column was read for what, as
// LongColumnUse pieces joined by kListSeparator.
inline std::string NoticeLongColumns(std::string_view usage) {
  return "縦持ちの表の列を次のように読みました（" + std::string(usage) + "）";
}
// One column in that list: 発地: 1 列目「O」. `heading` empty: the position alone.
inline std::string LongColumnUse(std::string_view role, size_t position, std::string_view heading) {
  std::string text = std::string(role) + ": " + std::to_string(position) + " 列目";
  if (!heading.empty()) text += InBrackets(heading);
  return text;
}
// Long tables: a text column whose values repeat, whose lines are added up.
inline std::string NoticeLongDimension(std::string_view column) {
  return "列" + InBrackets(column) + "の値ごとに同じ発地・着地の行があり、足し合わせました。値ごとに分けるには --split-by " +
         std::string(column) + "（画面では読み込み設定の「分割」）を指定してください";
}
// Long tables and matrix files: lines with more fields than the header; `digitGroups` when
// the surplus cells of a line would make a digit-grouped number.
inline std::string NoticeWideLines(int64_t count, std::string_view lines, bool more, bool digitGroups) {
  std::string text = "見出しより列の多い行 " + std::to_string(count) + " 行の、余りの列を読みませんでした（" +
                     std::string(lines) + (more ? "ほか" : "") + "）";
  if (digitGroups) text += "。桁区切りのカンマが引用符で囲まれていないようです";
  return text;
}
// Long tables: total lines left out.
inline std::string NoticeTotalLines(int64_t count, std::string_view lines, bool more) {
  return "合計の行 " + std::to_string(count) + " 行を読み飛ばしました（" + std::string(lines) + (more ? "ほか" : "") + "）";
}
inline constexpr std::string_view kNoticeReadAsLong = "OD行列ファイルとしては読めないため、縦持ちの表として読みました";
// Group files: a "no" mark (0, ×, FALSE) beside one "yes" mark, read as
// not a member; or among other marks or alone, counted as a member.
inline std::string NoticeGroupMarks(std::string_view mark, int64_t count, bool member) {
  if (member) {
    return "グループ定義ファイル: 「" + std::string(mark) + "」のセル " + std::to_string(count) +
           " 個は、印が「所属する」と「所属しない」の 2 種類だけではないため、所属として読みました";
  }
  return "グループ定義ファイル: 「" + std::string(mark) + "」のセル " + std::to_string(count) + " 個を「所属しない」として読みました";
}
// Group files: the label column left out, and the columns read as groups
// (`groups`: 「A」「B」…; empty when no column is left to be a group).
inline std::string NoticeGroupColumns(std::string_view label, std::string_view groups) {
  if (groups.empty()) {
    return "グループ定義ファイル: 「" + std::string(label) + "」の列は地区の名称として読み飛ばしました。グループとして読む列はありません";
  }
  return "グループ定義ファイル: 「" + std::string(label) + "」の列は地区の名称として読み飛ばし、" + std::string(groups) +
         "をグループとして読みました";
}
inline std::string NoticeGroupEverything(std::string_view group) {
  return "グループ" + InBrackets(group) + "にすべての地区が入っています";
}
// Matrix files: the own-zone column's heading is no own-zone word.
inline std::string NoticeIntraHeading(std::string_view dataSet, std::string_view heading) {
  return InBrackets(dataSet) + ": " + InBrackets(heading) + "の列を自地区内移動数の列として読みました";
}
inline std::string NoticeNumberForms(std::string_view dataSet, int64_t count, std::string_view cell, bool more) {
  return CellsNotice(dataSet, "全角の数字や ▲・△ の付いた数、0 を表す - のセル", count, "を数として読みました", cell, more);
}
inline std::string NoticeSuppressedCells(std::string_view dataSet, int64_t count, std::string_view cell, bool more) {
  return CellsNotice(dataSet, "秘匿などの記号（X、*、…）だけのセル", count, "を 0 として読みました", cell, more);
}
// Every zone a code with something around it; `example` is one of them.
inline std::string NoticeCodePrefix(std::string_view example, int64_t count) {
  return "地区名 " + std::to_string(count) + " 個がすべて" + InBrackets(example) +
         "のようにコードを含む形です。名前はそのまま読みました（縦持ちの表なら --zone-key code でコードを地区にできます）";
}
inline std::string NoticeNearDuplicateZone(std::string_view first, std::string_view second) {
  return "地区" + InBrackets(first) + "と" + InBrackets(second) +
         "は、先頭の 0・末尾の .0・全角と半角・前後の空白だけが違います。同じ地区なら、どちらかの書き方にそろえてください";
}
// OMX files: the lookup that gave the zone names, and how many of its names
// lost padding at their ends.
inline std::string NoticeOmxLookup(std::string_view lookup, int64_t trimmed) {
  std::string text = "OMX ファイル: 地区名を対応表" + InBrackets(lookup) + "から取りました";
  if (trimmed > 0) text += "（前後の空白や埋め草を除いた名前 " + std::to_string(trimmed) + " 個）";
  return text;
}
inline std::string NoticeOmxMatrixSkipped(std::string_view matrix) {
  return "OMX ファイル: 行列" + InBrackets(matrix) + "は無限大か範囲外の値を含むため、読み込みませんでした";
}
// A report against a base: `count` zones stand in only one of the data set
// and the base; `zones` are the first of them.
inline std::string NoticeCompareZones(std::string_view dataSet, std::string_view base, int64_t count,
                                      const std::vector<std::string>& zones, bool more) {
  std::string named;
  for (const std::string& zone : zones) named += InBrackets(zone);
  return InBrackets(dataSet) + "と比較の基準" + InBrackets(base) + ": 片方にしかない地区 " + std::to_string(count) +
         " 個は、ないほうで 0 として数えます（" + named + (more ? "ほか）" : "）");
}
// OMX files: a matrix of which the file holds far fewer bytes than its
// shape declares; the values it lacks are its fill value.
inline std::string NoticeSparseOmx(std::string_view matrix, int64_t stored, int64_t declared) {
  return "OMX ファイル: 行列" + InBrackets(matrix) + "は " + GroupedDigits(static_cast<uint64_t>(declared)) +
         " バイトの大きさですが、ファイルにあるのは " + GroupedDigits(static_cast<uint64_t>(stored)) +
         " バイトだけです。ファイルにない値は HDF5 の既定値（ふつうは 0）として読みました";
}
// The map: OD zones without a shape in the zone file (`inOD`), or shapes
// whose zone no data set has; `zones` are the first of them.
inline std::string NoticeMapZones(bool inOD, std::string_view field, int64_t count,
                                  const std::vector<std::string>& zones, bool more) {
  std::string named;
  for (const std::string& zone : zones) named += InBrackets(zone);
  named += more ? "ほか" : "";
  if (inOD) {
    return "地区の形のファイルの列" + InBrackets(field) + "にない OD の地区が " + std::to_string(count) +
           " 個あり、地図に描きません（" + named + "）";
  }
  return "OD行列ファイルにない地区の形が " + std::to_string(count) + " 個あり、流れなしで描きます（" + named + "）";
}
// After the line of a kind's first notice, the count of the kind's others.
inline std::string MoreOfKind(size_t more) { return "（ほか " + std::to_string(more) + " 件）"; }
// After the notices shown, the count of the rest.
inline std::string MoreNotices(size_t more) { return "ほか " + std::to_string(more) + " 件"; }

// How names show what cannot be seen.
inline constexpr std::string_view kShownFullWidthSpace = "［全角空白］";
inline constexpr std::string_view kShownSpace = "［空白］";
inline constexpr std::string_view kShownTab = "［タブ］";
inline constexpr const char* kShownCodePointFormat = "［U+%04X］";

// ---- Details after a rejected read: one line each, ending in CR LF ----

// `rowOnly`, `colOnly`: the names on one side only, as NameList gives them.
// The problem of a detail line, which follows the names of the data sets
// that have it and ": ".
inline std::string DetailCountsDiffer(int32_t rows, int32_t cols, std::string_view rowOnly, std::string_view colOnly) {
  return "縦 " + std::to_string(rows) + " 地区、横 " + std::to_string(cols) +
         " 地区。縦だけにある地区: " + std::string(rowOnly) + "。横だけにある地区: " + std::string(colOnly) + "\r\n";
}
inline constexpr std::string_view kNoNames = "なし";
inline std::string MoreNames(size_t more) { return " ほか " + std::to_string(more) + " 個"; }
// `position` from 1; the names with what cannot be seen shown.
inline std::string DetailNamesDiffer(int32_t position, std::string_view row, std::string_view col) {
  return std::to_string(position) + " 番目の地区名が違います。縦" + InBrackets(row) + "、横" +
         InBrackets(col) + "\r\n";
}
// Hints from the file's shape.
inline constexpr std::string_view kHintEmptyCorner = "先頭のセル（データセット名）が空です。\r\n";
// A total row or column (計, 合計, …) that only one side of a data set has.
inline std::string HintTotalOnOneSide(std::string_view name) {
  return "「" + std::string(name) + "」は合計の行か列のようですが、縦と横の片方にしかありません。その行か列を除いてください。\r\n";
}
inline constexpr std::string_view kHintLongTable = "縦持ち（発地,着地,値）の表のようです。縦持ちの表として読み込めます。\r\n";
// A file chosen as a long table that has the shape of an OD matrix file.
inline constexpr std::string_view kLongLooksLikeMatrix =
    "このファイルは縦持ちの表ではなく、OD行列ファイルのようです（見出し行の地区名が、各行の先頭に同じ順で並んでいます）。"
    "縦持ちの表としては読み込みませんでした。";

// ---- Excel workbooks ----

// A sheet beyond Excel's limits: the sheet, its size and the way out.
inline std::string XlsxTooLarge(std::string_view sheet, uint64_t rows, uint64_t columns) {
  return "シート" + InBrackets(sheet) + "は " + std::to_string(rows) + " 行 " + std::to_string(columns) +
         " 列で、Excel のシートの上限（1,048,576 行、16,384 列）を超えるため、ブックに書けません。\r\n"
         "縦持ちの表や CSV で書き出してください。\r\n";
}
inline constexpr std::string_view kXlsxUnavailable = "この版の Corvane は Excel ブックを書けません。\r\n";
// The reason libxlsxwriter gives, in its own words, after the path.
inline constexpr std::string_view kReasonXlsx = "ブックを書き出せませんでした";

// ---- Recipes (集計条件ファイル) ----

inline std::string LineAndColumn(int64_t line, int64_t column) {
  return std::to_string(line) + " 行目 " + std::to_string(column) + " 文字目";
}
inline std::string RecipeNotJson(std::string_view path, std::string_view where) {
  return "集計条件ファイルを読めません。JSON の書き方に誤りがあります（" + std::string(where) + "）。\r\n" +
         std::string(path) + "\r\n";
}
// `where`: the JSON path of what is wrong ("tables[1].method"), or empty.
inline std::string RecipeNotARecipe(std::string_view path, std::string_view where, std::string_view what) {
  std::string line = "集計条件ファイルを読めません。";
  if (!where.empty()) line += InBrackets(where) + ": ";
  return line + std::string(what) + "\r\n" + std::string(path) + "\r\n";
}
inline constexpr std::string_view kRecipeMissing = "ありません。";
inline constexpr std::string_view kRecipeNotText = "文字列ではありません。";
inline constexpr std::string_view kRecipeNotTextList = "文字列の配列ではありません。";
inline constexpr std::string_view kRecipeNotNumberList = "値の番号（0 から 9）の配列ではありません。";
inline constexpr std::string_view kRecipeNotFlag = "true か false ではありません。";
inline constexpr std::string_view kRecipeNotObject = "オブジェクトではありません。";
inline constexpr std::string_view kRecipeUnknownKey = "知らない項目です。";
inline constexpr std::string_view kRecipeUnknownMethod = "od、inout、matrix のどれでもありません。";
inline constexpr std::string_view kRecipeUnknownVersion = "この版の Corvane が読める集計条件ファイル（版 1）ではありません。";
inline constexpr std::string_view kRecipeNoTable = "表がひとつもありません。";
inline std::string NoticeRecipeFileChanged(std::string_view path) {
  return InBrackets(path) + "は集計条件を保存したあとで変わっています（SHA-256 が違います）";
}

}  // namespace corvane::messages
