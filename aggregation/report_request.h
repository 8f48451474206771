// One report request: what the start command reads from a front end, and
// the one function that checks it, chooses the report and runs it. The
// window's start command and `corvane-report report` both go through it, so
// the checks, their order and their texts exist once.
#pragma once

#include <functional>

#include "aggregation/od_table.h"
#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

// The reports:
//   InOut    流出入: the flows into, out of and within the origins taken as
//            one area (or each origin entry as an area of its own);
//   OD       発着地間移動数: the flows from the origins to the destinations,
//            back, and their net;
//   ODTable  the OD table: origin entries as rows, destination entries as
//            columns.
// A further report gets its own enumerator here, and its own options as a
// member of ReportRequest.
enum class ReportMethod { InOut = 0, OD = 1, ODTable = 2 };

struct ReportRequest {
  ReportMethod Method = ReportMethod::OD;
  // An OD file has been read and accepted. Without one the store may hold
  // a rejected file's data, which no report reads.
  bool ODFileLoaded = false;
  SelectionLists Lists;   // the origin and destination zones and groups, each ticked or not
  ReportOptions Options;  // name column, values shown, data sets reported, threads
  ODTableSwitches Table;  // the OD table's own switches
};

// The start command's work: gives the warning of the first check that
// fails (no OD matrix file, then no data set selected), else the chosen
// report's result, with its own warnings. `beforeReport`, when given, runs
// once the checks have passed and before the report starts (a front end
// shows that it is busy there, so that a check's message comes without that
// sign and the report's own warnings with it).
ReportResult MakeReport(const ODStore& store, const GroupTable& groups, const ReportRequest& request,
                        const std::function<void()>& beforeReport = nullptr);

}  // namespace corvane
