// corvane-report dump OD_FILE: the store as read, as JSON.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/text/decimal_text.h"
#include "commands.h"
#include "core/formats/od_reader.h"
#include "input_options.h"
#include "notice_output.h"
#include "output_options.h"
#include "texts.h"

namespace corvane::cli {

int RunDump(const std::vector<std::string>& args) {
  InputOptions input;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsHelpOption(args[i])) return WriteOutput(texts::Help());
    if (std::string error; TakeInputOption(args, i, input, error)) {
      if (!error.empty()) return UsageError(error);
    } else if (args[i].rfind("--", 0) == 0) {
      return UsageError(texts::UnknownOption(args[i]));
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 1) return UsageError(texts::kDumpTakesOneFile);
  ODStore store;
  const ReleaseAtEnd release(store, input);
  const ReadResult outcome = ReadODInput(files[0], store, input.Choice, input.Read);
  if (outcome.Status == ReadStatus::Unreadable) {
    std::cerr << outcome.Message;
    return kExitUsage;
  }
  // Every cell stands in the JSON text, as a digit and a comma at least: a
  // store whose text could not fit is refused before any of it is made.
  if (std::string message; !OutputFitsMemory(store, 2, "JSON", input.Read, message)) {
    std::cerr << message;
    return kExitRejected;
  }
  nlohmann::ordered_json out;
  const TakenApartAtEnd outGoes(out);
  out["ok"] = outcome.Ok();
  out["message"] = outcome.Message;
  auto& dataSets = out["datasets"] = nlohmann::ordered_json::array();
  // A data set's start among the cells of all, as its block would stand
  // in a store that kept every data set dense.
  int64_t flowStart = 0;
  for (const DataSetInfo& d : store.DataSets) {
    auto slice = [](const auto& all, int32_t start, int32_t count) {
      return std::vector(all.begin() + start, all.begin() + start + count);
    };
    // Every cell of the data set in row order, whatever its form.
    auto cells = [&](auto flow) {
      using Flow = decltype(flow);
      std::vector<Flow> all(static_cast<size_t>(d.CellCount), Flow{0});
      for (int32_t r = 0; r < d.RowCount; ++r) {
        Flow* row = all.data() + static_cast<size_t>(r) * static_cast<size_t>(d.ColCount);
        ForEachInRow<Flow>(store, d, r, [&](int32_t c, Flow value) { row[c] = value; });
      }
      return all;
    };
    nlohmann::ordered_json j;
    const TakenApartAtEnd goes(j);
    j["name"] = d.Name;
    j["row_count"] = d.RowCount;
    j["col_count"] = d.ColCount;
    j["cell_count"] = d.CellCount;
    j["flow_start"] = flowStart;
    flowStart += d.CellCount;
    j["row_name_start"] = d.RowNameStart;
    j["col_name_start"] = d.ColNameStart;
    j["row_names"] = slice(store.RowNames, d.RowNameStart, d.RowCount);
    j["col_names"] = slice(store.ColNames, d.ColNameStart, d.ColCount);
    if (!store.RowLabels.empty()) j["row_labels"] = slice(store.RowLabels, d.RowNameStart, d.RowCount);
    if (store.Decimals > 0) {
      // Each value rounded to the decimals asked for, as the nearest double.
      auto values = [&](const std::vector<int64_t>& all, size_t start, size_t count) {
        std::vector<double> kept;
        kept.reserve(count);
        for (size_t k = 0; k < count; ++k) kept.push_back(DecimalValue(all[start + k], store.Decimals));
        return kept;
      };
      j["decimals"] = store.Decimals;
      j["flows"] = values(cells(int64_t{}), 0, static_cast<size_t>(d.CellCount));
      j["intra_flows"] = values(store.MicroIntraFlows, static_cast<size_t>(d.RowNameStart), static_cast<size_t>(d.RowCount));
    } else {
      j["flows"] = cells(int32_t{});
      j["intra_flows"] = slice(store.IntraFlows, d.RowNameStart, d.RowCount);
    }
    dataSets.push_back(std::move(j));
  }
  out["notices"] = NoticesJson(outcome.Notices);
  if (const int written = WriteJson(out);
      written != kExitOk) {
    return written;
  }
  if (!outcome.Ok()) {
    PrintRejection(outcome, input);
    return kExitRejected;
  }
  return kExitOk;
}

}  // namespace corvane::cli
