// Every text the core gives to the user, in one place. Each message line
// ends in CR LF, as the window shows it and the command line prints it.
#pragma once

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

// "ファイルを開けません。", then on the next line the path and the reason.
inline std::string CannotOpen(std::string_view path, std::string_view reason) {
  std::string text(kCannotOpen);
  text += "\r\n";
  text += path;
  text += ": ";
  text += reason;
  text += "\r\n";
  return text;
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

}  // namespace corvane::messages
