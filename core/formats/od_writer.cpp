#include "core/formats/od_writer.h"

#include <algorithm>
#include <charconv>
#include <span>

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
  text.append(buffer, static_cast<size_t>(end - buffer));
}

// One value as the matrix file writes it.
template <typename Flow>
void AppendValue(Flow value, int decimals, std::string& text) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    char buffer[kMaxDecimalText];
    text.append(buffer, WriteDecimal(buffer, value, decimals));
  } else {
    AppendNumber(value, text);
  }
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
      AppendValue(r == c ? IntraFlowsOf<Flow>(store)[own] : row[c], store.Decimals, text);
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

bool WriteODLongText(const ODStore& store, const std::function<bool(std::string_view)>& flush,
                     std::string& message) {
  if (store.DataSets.empty()) return true;
  const DataSetInfo& first = store.DataSets.front();
  auto zones = [&](const DataSetInfo& d) {
    return std::span<const std::string>(store.RowNames)
        .subspan(static_cast<size_t>(d.RowNameStart), static_cast<size_t>(d.RowCount));
  };
  for (const DataSetInfo& d : store.DataSets) {
    if (d.RowCount != first.RowCount || !std::equal(zones(d).begin(), zones(d).end(), zones(first).begin())) {
      message = messages::LongZonesDiffer(d.Name, first.Name);
      return false;
    }
  }
  auto refuse = [&](std::string_view what, const std::string& name) {
    message = messages::NameNotWritable(what, name);
    return false;
  };
  // Zones with labels (codes with their names) get a name column beside
  // each code column.
  const bool labelled = !store.RowLabels.empty();
  std::string text = labelled ? "発地,発地名,着地,着地名" : "発地,着地";
  for (const DataSetInfo& d : store.DataSets) {
    text += ',';
    if (!AppendNameCell(d.Name, text)) return refuse(messages::kDataSetName, d.Name);
  }
  text += "\r\n";
  const auto names = zones(first);
  for (size_t z = 0; z < names.size(); ++z) {
    if (std::string check; !AppendNameCell(names[z], check)) return refuse(messages::kZoneName, names[z]);
    if (!labelled) continue;
    const std::string& label = store.RowLabels[static_cast<size_t>(first.RowNameStart) + z];
    if (std::string check; !label.empty() && !AppendNameCell(label, check)) return refuse(messages::kZoneName, label);
  }
  constexpr size_t kPiece = size_t{1} << 20;
  const size_t n = names.size();
  const size_t sets = store.DataSets.size();
  return VisitFlows(store.Decimals > 0, [&](auto flow) {
    using Flow = decltype(flow);
    const auto& intra = IntraFlowsOf<Flow>(store);
    // The row's values by data set, and the columns where one is not 0.
    std::vector<Flow> values(n * sets, Flow{0});
    std::vector<uint8_t> marked(n, 0);
    std::vector<int32_t> columns;
    size_t introduced = 0;  // zones 0 .. introduced-1 have stood in a line
    auto zone = [&](size_t z) {
      AppendNameCell(names[z], text);
      if (!labelled) return;
      text += ',';
      const std::string& label = store.RowLabels[static_cast<size_t>(first.RowNameStart) + z];
      if (!label.empty()) AppendNameCell(label, text);
    };
    auto line = [&](size_t r, size_t c, bool zeros) {
      zone(r);
      text += ',';
      zone(c);
      for (size_t d = 0; d < sets; ++d) {
        text += ',';
        AppendValue(zeros ? Flow{0} : values[d * n + c], store.Decimals, text);
      }
      text += "\r\n";
      if (r == introduced) ++introduced;
      if (c == introduced) ++introduced;
    };
    for (size_t r = 0; r < n; ++r) {
      for (size_t d = 0; d < sets; ++d) {
        const DataSetInfo& info = store.DataSets[d];
        auto keep = [&](size_t c, Flow value) {
          if (value == 0) return;
          values[d * n + c] = value;
          if (!marked[c]) {
            marked[c] = 1;
            columns.push_back(static_cast<int32_t>(c));
          }
        };
        ForEachInRow<Flow>(store, info, static_cast<int32_t>(r), [&](int32_t c, Flow value) {
          if (static_cast<size_t>(c) != r) keep(static_cast<size_t>(c), value);
        });
        keep(r, intra[static_cast<size_t>(info.RowNameStart) + r]);
      }
      std::sort(columns.begin(), columns.end());
      for (const int32_t column : columns) {
        const auto c = static_cast<size_t>(column);
        // The zones before c that have not stood yet, as zero pairs of this
        // row; its origin stands with the row's first line.
        for (size_t next = introduced == r ? r + 1 : introduced; next < c;
             next = introduced == r ? r + 1 : introduced) {
          line(r, next, true);
        }
        line(r, c, false);
        for (size_t d = 0; d < sets; ++d) values[d * n + c] = Flow{0};
        marked[c] = 0;
      }
      columns.clear();
      if (introduced <= r) line(r, r, true);
      if (text.size() >= kPiece) {
        if (!flush(text)) return false;
        text.clear();
      }
    }
    return flush(text);
  });
}

}  // namespace corvane
