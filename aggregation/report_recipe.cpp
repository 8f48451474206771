/*
 * Turns a report request into names, indices and option words that do not depend on positions in
 * the lists or the store. RecipeTableOf takes data set names from the store, while Ticked and
 * Boxes reduce the request's lists and value switches to what is switched on, in their original
 * order.
 */
#include "aggregation/report_recipe.h"

namespace corvane {
namespace {

std::vector<std::string> Ticked(const ListSnapshot& list) {
  std::vector<std::string> names;
  // Stops at the shorter vector, so a text without a tick entry counts as not ticked.
  for (size_t i = 0; i < list.Texts.size() && i < list.Ticked.size(); ++i) {
    if (list.Ticked[i]) names.push_back(list.Texts[i]);
  }
  return names;
}

template <size_t N>
std::vector<int> Boxes(const std::array<bool, N>& boxes) {
  std::vector<int> ticked;
  for (size_t k = 0; k < N; ++k) {
    // Indices count from 0: {true, false, true} gives {0, 2}.
    if (boxes[k]) ticked.push_back(static_cast<int>(k));
  }
  return ticked;
}

}  // namespace

RecipeTable RecipeTableOf(const ODStore& store, const ReportRequest& request, const std::string& baseFile) {
  const ReportOptions& options = request.Options;
  RecipeTable table;
  table.Method = request.Method == ReportMethod::InOut ? "inout" : request.Method == ReportMethod::OD ? "od" : "matrix";
  for (size_t j = 0; j < store.DataSets.size() && j < options.SelectedDataSets.size(); ++j) {
    if (options.SelectedDataSets[j]) table.DataSets.push_back(store.DataSets[j].Name);
  }
  table.OriginZones = Ticked(request.Lists.OriginZones);
  table.OriginGroups = Ticked(request.Lists.OriginGroups);
  table.DestZones = Ticked(request.Lists.DestZones);
  table.DestGroups = Ticked(request.Lists.DestGroups);
  // For ODTable neither line applies, and Values stays as constructed.
  if (request.Method == ReportMethod::OD) table.Values = Boxes(options.ODValues);
  if (request.Method == ReportMethod::InOut) table.Values = Boxes(options.InOutValues);
  table.NameColumn = options.NameColumn;
  table.OwnZone = request.Table.OwnZoneFlows;
  table.Others = request.Table.Others;
  if (options.EachArea && request.Method == ReportMethod::InOut) table.Options.push_back("--each-area");
  const Comparison& compare = options.Compare;
  if (compare.On()) {
    // Option and name are separate elements, so a name containing spaces stays whole.
    table.Options.insert(table.Options.end(), {"--compare-dataset", compare.BaseName()});
    // Stores are compared by address, not by content.
    if (compare.Base != &store) table.Options.insert(table.Options.end(), {"--compare-od", baseFile});
  }
  return table;
}

}  // namespace corvane
