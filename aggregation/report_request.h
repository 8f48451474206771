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

// The report methods, numbered as the window's options optShori: 0 流出入,
// 1 発着地間移動数; then the OD table, which has a command of its own. A
// further report gets its own enumerator here, and its own options as a
// member of ReportRequest.
enum class ReportMethod { InOut = 0, OD = 1, ODTable = 2 };

struct ReportRequest {
  ReportMethod Method = ReportMethod::OD;
  // An OD matrix file has been read and accepted (the window: lblODFileName
  // holds a file). Without one the store may hold a rejected file's data,
  // which no report reads.
  bool ODFileLoaded = false;
  SelectionLists Lists;   // the four origin and destination lists
  ReportOptions Options;  // name column, value boxes, selected data sets, threads
  ODTableSwitches Table;  // the OD table's own switches
};

// The start command's work: gives the warning of the first check that
// fails (no OD matrix file, then no data set selected), else the chosen
// report's result, with its own warnings. `beforeReport`, when given, runs
// once the checks have passed and before the report starts: the window puts
// up its busy pointer there, so that a check's message shows without it and
// the report's own warnings with it.
ReportResult MakeReport(const ODStore& store, const GroupTable& groups, const ReportRequest& request,
                        const std::function<void()>& beforeReport = nullptr);

}  // namespace corvane
