/*
 * Builds the messages for a file that cannot be opened or read, or for which memory ran out.
 */
#include "read_outcome.h"

#include <cerrno>
#include <cstring>

namespace corvane {

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT: return "ファイルまたはフォルダーが見つかりません。";
    case EACCES:
    case EPERM: return "アクセスが拒否されました。";
    case EISDIR: return "ファイルではなくフォルダーです。";
    case ENOTDIR: return "パスの途中にフォルダーでないものがあります。";
    case ENAMETOOLONG: return "パスが長すぎます。";
    case ELOOP: return "シンボリックリンクが循環しています。";
    case EIO: return "読み取り中に入出力エラーが起きました。";
    case ENOMEM: return "メモリが足りません。";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます。";
    default: {
      char buffer[256];
      // The GNU strerror_r gives a pointer that may or may not be `buffer`.
      return std::string(strerror_r(error, buffer, sizeof buffer));
    }
  }
}

// The reason is already a string here, so this picks the overload below and does not call itself.
std::string CannotOpenMessage(const std::string& path, int error) { return CannotOpenMessage(path, SystemErrorText(error)); }

// Taking text lets a reason without an errno value, such as a file changed during the read, share
// the layout.
std::string CannotOpenMessage(const std::string& path, const std::string& reason) {
  return "ファイルを開けません。\r\n" + path + ": " + reason + "\r\n";
}

std::string OutOfMemoryMessage() {
  return "メモリが足りないため、ファイルを読み込めません。\r\n";
}

}  // namespace corvane
