/*
 * Refuses a request from its own fields alone, before the store is read, then hands it to one of
 * three reports and returns that result unchanged.
 */
#include "report_request.h"

#include <algorithm>

#include "aggregation/aggregation_texts.h"

namespace corvane {

ReportResult MakeReport(const ODStore& store, const GroupTable& groups, const ReportRequest& request,
                        const std::function<void()>& beforeReport) {
  ReportResult refused;
  const std::vector<bool>& selected = request.Options.SelectedDataSets;
  if (!request.ODFileLoaded) {
    refused.Warning = aggregation_texts::kNoODFile;
    return refused;
  }
  // An empty list is refused just like one whose entries are all false.
  if (std::find(selected.begin(), selected.end(), true) == selected.end()) {
    refused.Warning = aggregation_texts::kNoDataSet;
    return refused;
  }
  if (beforeReport) beforeReport();
  switch (request.Method) {
    case ReportMethod::InOut: return SumInOutFlows(store, groups, request.Lists, request.Options);
    case ReportMethod::ODTable: return SumODTable(store, groups, request.Lists, request.Options, request.Table);
    case ReportMethod::OD: break;
  }
  // OD breaks out to here, as would a value outside the enumerators, so every path returns a
  // result.
  return SumODFlows(store, groups, request.Lists, request.Options);
}

}  // namespace corvane
