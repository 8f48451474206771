#include "core/formats/od_writer.h"

#include <charconv>

#include "core/messages/messages.h"
#include "core/text/decimal_text.h"

namespace corvane {
namespace {

// Appends `name` as one cell that the splitter reads back as `name`;
// false when there is no such cell.
//
// Without a quote, a cell is the name itself, or the name in quotes when
// it holds a comma or has a space at an end (unquoted cells lose those).
// Every quote flips the splitter's quoting and an opening quote restarts
// the cell, so a quote can survive only as the one closing quote of a
// quoted part: "P"S plus one character that the splitter drops in place of
// a closing quote gives P"S, when S holds no comma.
bool AppendNameCell(std::string_view name, std::string& text) {
  if (name.empty() || name.find('\r') != std::string_view::npos) return false;
  const size_t quote = name.find('"');
  if (quote == std::string_view::npos) {
    const bool quoted = name.find(',') != std::string_view::npos || name.front() == ' ' || name.back() == ' ';
    if (quoted) text += '"';
    text += name;
    if (quoted) text += '"';
    return true;
  }
  const std::string_view tail = name.substr(quote + 1);
  if (tail.find_first_of(",\"") != std::string_view::npos) return false;
  text += '"';
  text += name.substr(0, quote);
  text += '"';
  text += tail;
  text += ' ';
  return true;
}

void AppendNumber(int32_t value, std::string& text) {
  char buffer[16];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, end);
}

// Row r of a data set as text, each cell after `separator`: the own-zone
// flow on the diagonal, a store that keeps decimals with its decimals.
void AppendStoredRow(const ODStore& store, const DataSetInfo& info, int32_t r, char separator, std::string& text) {
  const size_t own = static_cast<size_t>(info.RowNameStart + r);
  VisitFlows(store.Decimals > 0, [&](auto flow) {
    using Flow = decltype(flow);
    thread_local std::vector<Flow> scratch;
    const Flow* row = RowOf<Flow>(store, info, r, scratch);
    for (int32_t c = 0; c < info.ColCount; ++c) {
      text += separator;
      const Flow value = r == c ? IntraFlowsOf<Flow>(store)[own] : row[c];
      if constexpr (sizeof(Flow) == sizeof(int64_t)) {
        char buffer[kMaxDecimalText];
        text.append(buffer, WriteDecimal(buffer, value, store.Decimals));
      } else {
        AppendNumber(value, text);
      }
    }
  });
}

void AppendTabCell(std::string_view name, std::string& text) {
  for (const char c : name) text += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
}

}  // namespace

std::string ODMatrixTabText(const ODStore& store, size_t dataSet) {
  const DataSetInfo& info = store.DataSets[dataSet];
  std::string text;
  AppendTabCell(info.Name, text);
  for (int32_t c = 0; c < info.ColCount; ++c) {
    text += '\t';
    AppendTabCell(store.ColNames[static_cast<size_t>(info.ColNameStart + c)], text);
  }
  text += "\r\n";
  for (int32_t r = 0; r < info.RowCount; ++r) {
    const size_t row = static_cast<size_t>(info.RowNameStart + r);
    AppendTabCell(store.RowNames[row], text);
    AppendStoredRow(store, info, r, '\t', text);
    text += "\r\n";
  }
  return text;
}

bool WriteODMatrixText(const ODStore& store, std::string& text, std::string& message) {
  auto refuse = [&](std::string_view what, const std::string& name) {
    message = messages::NameNotWritable(what, name);
    return false;
  };
  for (size_t d = 0; d < store.DataSets.size(); ++d) {
    const DataSetInfo& info = store.DataSets[d];
    if (d > 0) text += "\r\n";
    if (!AppendNameCell(info.Name, text)) return refuse(messages::kDataSetName, info.Name);
    const int32_t n = info.ColCount;
    for (int32_t c = 0; c < n; ++c) {
      text += ',';
      const std::string& zone = store.ColNames[static_cast<size_t>(info.ColNameStart + c)];
      if (!AppendNameCell(zone, text)) return refuse(messages::kZoneName, zone);
    }
    text += "\r\n";
    for (int32_t r = 0; r < info.RowCount; ++r) {
      const size_t row = static_cast<size_t>(info.RowNameStart + r);
      if (!AppendNameCell(store.RowNames[row], text)) return refuse(messages::kZoneName, store.RowNames[row]);
      AppendStoredRow(store, info, r, ',', text);
      text += "\r\n";
    }
  }
  return true;
}

}  // namespace corvane
