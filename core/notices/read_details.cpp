#include "core/notices/read_details.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/text/line_reader.h"
#include "core/text/split_fields.h"

namespace corvane {
namespace {

constexpr size_t kNamesShown = 10;
// Enough data lines to see names repeat in a long table.
constexpr int kLinesLookedAt = 1000;

// The names of `side` that `other` lacks, in order, each once.
std::vector<std::string_view> OnlyIn(const std::vector<std::string>& all, int32_t start, int32_t count,
                                     const std::vector<std::string>& otherAll, int32_t otherStart, int32_t otherCount) {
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
  if (names.empty()) return std::string(messages::kNoNames);
  std::string text;
  for (size_t k = 0; k < names.size() && k < kNamesShown; ++k) {
    if (k > 0) text += messages::kListSeparator;
    text += messages::InBrackets(VisibleName(names[k]));
  }
  if (names.size() > kNamesShown) text += messages::MoreNames(names.size() - kNamesShown);
  return text;
}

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
// repeat a name, or over more data lines than a matrix of that header has
// rows with a name repeating in the first column, or in the second among
// names the first also has (a matrix's second column is numbers, which
// repeat). One side is enough there: a table sorted by origin repeats no
// destination before the origin's last line, which in a file of many zones
// comes long after the lines looked at.
bool LooksLong(const ByteSource& source, const TextFormat& format) {
  LineReader reader(source, format);
  std::vector<std::string_view> fields;
  std::string_view line;
  int32_t width = 0;
  int lines = 0;
  std::unordered_set<std::string> origins, destinations;
  bool originRepeats = false, destinationRepeats = false;
  for (; lines < kLinesLookedAt && reader.Next(line);) {
    int32_t n = SplitFieldViews(line, fields);
    if (fields[0].empty()) {
      if (width > 0) break;  // the end of the first data set
      continue;
    }
    if (width == 0) {
      while (n > 0 && fields[static_cast<size_t>(n - 1)].empty()) --n;
      if (n < 3 || n > 5) return false;
      width = n;
      continue;
    }
    ++lines;
    if (n < 2) return false;
    originRepeats = !origins.insert(std::string(fields[0])).second || originRepeats;
    destinationRepeats = !destinations.insert(std::string(fields[1])).second || destinationRepeats;
  }
  if (originRepeats && destinationRepeats) return true;
  if (lines < width) return false;
  if (originRepeats) return true;
  return destinationRepeats && std::any_of(destinations.begin(), destinations.end(),
                                           [&](const std::string& name) { return origins.count(name) != 0; });
}

}  // namespace

std::string DescribeMatrixProblems(const ODStore& store) {
  // Data sets that share a problem (the same counts and names, as the
  // several years of one zone system do) share its line too: the problem
  // once, after all their names, where the first of them stood.
  std::vector<std::pair<std::string, std::string>> lines;  // data sets' names, then the problem
  std::unordered_map<std::string, size_t> byProblem;
  const auto add = [&](const std::string& dataSet, std::string problem) {
    const auto [at, first] = byProblem.emplace(problem, lines.size());
    if (first) lines.emplace_back(std::string(), std::move(problem));
    lines[at->second].first += messages::InBrackets(dataSet);
  };
  for (const DataSetInfo& d : store.DataSets) {
    if (d.RowCount != d.ColCount) {
      add(d.Name, messages::DetailCountsDiffer(
                      d.RowCount, d.ColCount,
                      NameList(OnlyIn(store.RowNames, d.RowNameStart, d.RowCount, store.ColNames, d.ColNameStart, d.ColCount)),
                      NameList(OnlyIn(store.ColNames, d.ColNameStart, d.ColCount, store.RowNames, d.RowNameStart, d.RowCount))));
    }
    const int32_t common = d.RowCount < d.ColCount ? d.RowCount : d.ColCount;
    for (int32_t j = 0; j < common; ++j) {
      const std::string& row = store.RowNames[static_cast<size_t>(d.RowNameStart + j)];
      const std::string& col = store.ColNames[static_cast<size_t>(d.ColNameStart + j)];
      if (row == col) continue;
      add(d.Name, messages::DetailNamesDiffer(j + 1, VisibleName(row), VisibleName(col)));
      break;
    }
  }
  std::string text;
  for (const auto& [dataSets, problem] : lines) text += dataSets + ": " + problem;
  return text;
}

ShapeHints LookAtShape(const ByteSource& source, const TextFormat& format, const ODStore& store) {
  ShapeHints hints;
  // UTF-16 and TAB-separated files are remade before they are read, so
  // neither needs a hint.
  LineReader reader(source, format);
  std::vector<std::string_view> fields;
  std::string_view line;
  while (reader.Next(line)) {
    const int32_t n = SplitFieldViews(line, fields);
    if (IsBlankLine(n, fields)) continue;
    if (fields[0].empty()) {
      hints.Lines += messages::kHintEmptyCorner;
    }
    break;
  }
  // A total row or column on one side only (a 計 row under a table without
  // a 計 column): each such name once, where a data set has no other.
  std::unordered_set<std::string_view> told;
  for (const DataSetInfo& d : store.DataSets) {
    if (d.RowCount == d.ColCount) continue;
    std::vector<std::string_view> only =
        OnlyIn(store.RowNames, d.RowNameStart, d.RowCount, store.ColNames, d.ColNameStart, d.ColCount);
    const std::vector<std::string_view> across =
        OnlyIn(store.ColNames, d.ColNameStart, d.ColCount, store.RowNames, d.RowNameStart, d.RowCount);
    only.insert(only.end(), across.begin(), across.end());
    if (only.empty() || !std::all_of(only.begin(), only.end(), [](std::string_view name) { return IsTotalWord(name); })) {
      continue;
    }
    for (const std::string_view name : only) {
      if (told.insert(name).second) hints.Lines += messages::HintTotalOnOneSide(VisibleName(name));
    }
  }
  bool everyFails = !store.DataSets.empty();
  for (const DataSetInfo& d : store.DataSets) everyFails = everyFails && Fails(store, d);
  if (everyFails && LooksLong(source, format)) {
    hints.LongTable = true;
    hints.Lines += messages::kHintLongTable;
  }
  return hints;
}

}  // namespace corvane
