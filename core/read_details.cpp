/*
 * Builds Japanese text explaining why a file does not fit as a matrix whose row and column names
 * agree. DescribeMatrixProblems works from the names already in the store and reports differing
 * counts and the first position where the names part. LookAtShape goes back to the source for
 * signs of another format: UTF-16, tabs, an empty first cell or a long table. For the last of
 * these it also consults the store, and scans the lines with LooksLong only if every data set
 * fails the name check.
 */
#include "read_details.h"

#include <unordered_set>
#include <vector>

#include "line_reader.h"
#include "notices.h"
#include "split_fields.h"

namespace corvane {
namespace {

constexpr size_t kNamesShown = 10;
// Enough data lines to see names repeat in a long table.
constexpr int kLinesLookedAt = 1000;

std::string Quoted(std::string_view name) { return "「" + VisibleName(name) + "」"; }

// The names of `side` that `other` lacks, in order, each once.
std::vector<std::string_view> OnlyIn(const std::vector<std::string>& all, int32_t start, int32_t count,
                                     const std::vector<std::string>& otherAll, int32_t otherStart, int32_t otherCount) {
  // The sets and the result hold views into the vectors' strings, so the result is valid only
  // while those vectors stay unchanged. Names A, B, B, C against A give B, C.
  std::unordered_set<std::string_view> other;
  for (int32_t k = 0; k < otherCount; ++k) other.insert(otherAll[static_cast<size_t>(otherStart + k)]);
  std::unordered_set<std::string_view> listed;
  std::vector<std::string_view> only;
  for (int32_t k = 0; k < count; ++k) {
    const std::string& name = all[static_cast<size_t>(start + k)];
    if (other.count(name) == 0 && listed.insert(name).second) only.push_back(name);
  }
  return only;
}

std::string NameList(const std::vector<std::string_view>& names) {
  if (names.empty()) return "なし";
  std::string text;
  for (size_t k = 0; k < names.size() && k < kNamesShown; ++k) {
    if (k > 0) text += "、";
    text += Quoted(names[k]);
  }
  // With 12 names, ten are quoted and this adds the remaining 2 as a number.
  if (names.size() > kNamesShown) text += " ほか " + std::to_string(names.size() - kNamesShown) + " 個";
  return text;
}

// True unless rows and columns carry the same names in the same order. The counts are compared
// first, so the loop can index both sides by RowCount.
bool Fails(const ODStore& store, const DataSetInfo& d) {
  if (d.RowCount != d.ColCount) return true;
  for (int32_t j = 0; j < d.RowCount; ++j) {
    if (store.RowNames[static_cast<size_t>(d.RowNameStart + j)] != store.ColNames[static_cast<size_t>(d.ColNameStart + j)]) {
      return true;
    }
  }
  return false;
}

bool IsBlankLine(int32_t count, const std::vector<std::string_view>& fields) {
  for (int32_t k = 0; k < count; ++k) {
    if (!fields[static_cast<size_t>(k)].empty()) return false;
  }
  return true;
}

// The first data set of the file as a long table would have it: a header
// of three to five fields over data lines whose first two columns both
// repeat a name.
bool LooksLong(const ByteSource& source, const TextFormat& format) {
  LineReader reader(source, format);
  std::vector<std::string_view> fields;
  std::string_view line;
  bool header = false;
  std::unordered_set<std::string> origins, destinations;
  bool originRepeats = false, destinationRepeats = false;
  for (int lines = 0; lines < kLinesLookedAt && reader.Next(line);) {
    int32_t n = SplitFieldViews(line, fields);
    // An empty first field serves as the separator: such lines are skipped before the header and
    // end the scan after it.
    if (fields[0].empty()) {
      if (header) break;  // the end of the first data set
      continue;
    }
    if (!header) {
      while (n > 0 && fields[static_cast<size_t>(n - 1)].empty()) --n;
      // Trailing empty fields are already dropped, so a header of three names followed by four
      // empty cells counts as 3, not 7.
      if (n < 3 || n > 5) return false;
      header = true;
      continue;
    }
    ++lines;
    if (n < 2) return false;
    // insert reports false in .second for a name seen before, and the flag then stays set. Rows
    // starting A,B then A,C then D,B set the origin flag at the second row and the destination
    // flag at the third.
    originRepeats = !origins.insert(std::string(fields[0])).second || originRepeats;
    destinationRepeats = !destinations.insert(std::string(fields[1])).second || destinationRepeats;
  }
  return originRepeats && destinationRepeats;
}

}  // namespace

std::string DescribeMatrixProblems(const ODStore& store) {
  std::string text;
  for (const DataSetInfo& d : store.DataSets) {
    const std::string dataSet = "「" + d.Name + "」: ";
    if (d.RowCount != d.ColCount) {
      text += dataSet + "縦 " + std::to_string(d.RowCount) + " 地区、横 " + std::to_string(d.ColCount) + " 地区。縦だけにある地区: " +
              NameList(OnlyIn(store.RowNames, d.RowNameStart, d.RowCount, store.ColNames, d.ColNameStart, d.ColCount)) +
              "。横だけにある地区: " +
              NameList(OnlyIn(store.ColNames, d.ColNameStart, d.ColCount, store.RowNames, d.RowNameStart, d.RowCount)) +
              "\r\n";
    }
    // Only the shared length is compared, so a data set with unequal counts can get both messages.
    // Rows A, B, C against columns A, C give the count line, then position 2 with B against C. One
    // is enough, as an extra name shifts those after it.
    const int32_t common = d.RowCount < d.ColCount ? d.RowCount : d.ColCount;
    for (int32_t j = 0; j < common; ++j) {
      const std::string& row = store.RowNames[static_cast<size_t>(d.RowNameStart + j)];
      const std::string& col = store.ColNames[static_cast<size_t>(d.ColNameStart + j)];
      if (row == col) continue;
      text += dataSet + std::to_string(j + 1) + " 番目の地区名が違います。縦" + Quoted(row) + "、横" + Quoted(col) + "\r\n";
      break;
    }
  }
  return text;
}

ShapeHints LookAtShape(const ByteSource& source, const TextFormat& format, const ODStore& store) {
  ShapeHints hints;
  unsigned char head[2] = {0, 0};
  // A byte order mark, FF FE or FE FF, settles the matter before the text is split into lines, and
  // no other hint is added.
  if (source.ReadAt(0, reinterpret_cast<char*>(head), 2) == 2 &&
      ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
    hints.Utf16 = true;
    hints.Lines = "UTF-16 のテキストです。CSV（UTF-8 または Shift_JIS）で保存し直してください。\r\n";
    return hints;
  }
  LineReader reader(source, format);
  std::vector<std::string_view> fields;
  std::string_view line;
  while (reader.Next(line)) {
    const int32_t n = SplitFieldViews(line, fields);
    if (IsBlankLine(n, fields)) continue;
    // The line must also be free of commas, so a comma-separated line with a tab inside a name is
    // not reported.
    if (line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos) {
      hints.Lines += "タブ区切りのテキストのようです。カンマ区切りの CSV で保存し直してください。\r\n";
    } else if (fields[0].empty()) {
      hints.Lines += "先頭のセル（データセット名）が空です。\r\n";
    }
    // Only the first line that is not blank is judged.
    break;
  }
  // Starts false for a store without data sets; otherwise "every one fails" would hold with
  // nothing to check.
  bool everyFails = !store.DataSets.empty();
  for (const DataSetInfo& d : store.DataSets) everyFails = everyFails && Fails(store, d);
  if (everyFails && LooksLong(source, format)) {
    hints.LongTable = true;
    hints.Lines += "縦持ち（発地,着地,値）の表のようです。縦持ちの表として読み込めます。\r\n";
  }
  return hints;
}

}  // namespace corvane
