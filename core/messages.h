// Every text the core gives to the user, in one place. Each message line
// ends in CR LF, as the window shows it and the command line prints it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::messages {

// A file that cannot be opened or read: this line, then the path and the
// reason on the next.
inline constexpr std::string_view kCannotOpen = "ファイルを開けません。";

// The reasons the system gives for a failed open or read.
inline constexpr std::string_view kReasonNotFound = "ファイルまたはフォルダーが見つかりません。";
inline constexpr std::string_view kReasonAccessDenied = "アクセスが拒否されました。";
inline constexpr std::string_view kReasonIsFolder = "ファイルではなくフォルダーです。";
inline constexpr std::string_view kReasonNotAFolder = "パスの途中にフォルダーでないものがあります。";
inline constexpr std::string_view kReasonPathTooLong = "パスが長すぎます。";
inline constexpr std::string_view kReasonLinkLoop = "シンボリックリンクが循環しています。";
inline constexpr std::string_view kReasonIoError = "読み取り中に入出力エラーが起きました。";
inline constexpr std::string_view kReasonOutOfMemory = "メモリが足りません。";
inline constexpr std::string_view kReasonTooManyOpenFiles = "開いているファイルが多すぎます。";
// The reason given when a file changed while it was being read.
inline constexpr std::string_view kReasonChangedWhileRead =
    "読み込み中にファイルが変更されました。もう一度読み込んでください。";

// A read that ran out of memory.
inline constexpr std::string_view kReadOutOfMemory = "メモリが足りないため、ファイルを読み込めません。\r\n";
// An OD matrix file with more names or cells than the store can hold.
inline constexpr std::string_view kTooLarge = "データが大きすぎるため、ファイルを読み込めません。\r\n";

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
inline constexpr std::string_view kOmxReasonNoAttributes = "OMX_VERSION か SHAPE の属性がありません。";
inline constexpr std::string_view kOmxReasonBadShape = "SHAPE の属性が 2 つの数ではありません。";
inline std::string OmxReasonNotSquare(long long rows, long long cols) {
  return "行列が正方形ではありません（SHAPE が " + std::to_string(rows) + "×" + std::to_string(cols) + "）。";
}
inline std::string OmxReasonOtherShape(std::string_view matrix) {
  return "「" + std::string(matrix) + "」の形が SHAPE と違います。";
}
inline std::string OmxReasonNotNumeric(std::string_view matrix) {
  return "「" + std::string(matrix) + "」は数値の行列ではないか、読み取れません。";
}
inline std::string NotOmx(std::string_view path, std::string_view reason) {
  return WithPathAndReason(kNotOmx, path, reason);
}
inline constexpr std::string_view kOmxUnavailable =
    "この Corvane は HDF5 なしで作られているため、OMX ファイルを読み書きできません。\r\n";

// Writing. A file that cannot be written: this line, then the path and the reason.
inline constexpr std::string_view kCannotWrite = "ファイルに書き込めません。";
inline std::string CannotWrite(std::string_view path, std::string_view reason) {
  return WithPathAndReason(kCannotWrite, path, reason);
}
// A character the chosen encoding cannot hold; `codePoint` as "U+20BB7".
inline std::string NotInCp932(std::string_view character, std::string_view codePoint) {
  return "「" + std::string(character) + "」(" + std::string(codePoint) +
         ") は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n";
}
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

}  // namespace corvane::messages
