// The subcommands of corvane-report. Each gets the arguments after its own
// name and gives the process exit status:
//   0  done;
//   1  a read was rejected or a report gave its warning (message on stderr);
//   2  a usage error, a file that cannot be opened, or a character the
//      chosen encoding cannot hold;
//   3  the output could not be written (message and reason on stderr);
//      a file already at the output's path is left as it was.
// Around every command, main gives 1 with the memory message when memory
// runs out, and 4 with kUnexpectedError for any other exception.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/list_contents.h"
#include "aggregation/report_request.h"
#include "aggregation/report_workbook.h"

namespace corvane::cli {

constexpr int kExitOk = 0;
constexpr int kExitRejected = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutput = 3;
constexpr int kExitUnexpected = 4;

int RunDump(const std::vector<std::string>& args);
int RunGroups(const std::vector<std::string>& args);
int RunReport(const std::vector<std::string>& args);
int RunMatrix(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunRecipe(const std::vector<std::string>& args);
// map: in corvane-report, starts corvane-report-map beside it with the same
// arguments (so that the other commands load neither GDAL nor Qt); in that
// program, RunMapCommand with DrawMap.
int RunMap(const std::vector<std::string>& args);

// map's own options, as given; read with the selection's as for matrix.
struct MapArgs {
  std::optional<std::string> Zones, ZoneField, ZoneEncoding, Cut, Fill, Width;
  // The slot of one of the options above, or none.
  std::optional<std::string>* Slot(std::string_view option) {
    if (option == "--zones") return &Zones;
    if (option == "--zone-field") return &ZoneField;
    if (option == "--zone-encoding") return &ZoneEncoding;
    if (option == "--cut") return &Cut;
    if (option == "--fill") return &Fill;
    if (option == "--width") return &Width;
    return nullptr;
  }
};
// The files a map names in its caption.
struct MapSources {
  std::string OD;
  std::optional<std::string> Groups, CompareOD;
};
// Draws the map of the request's selection (its first selected data set,
// its base) over the zone file, and writes it to `output`.
using MapDrawer = int (*)(const MapArgs& args, const ODStore& store, const GroupTable& groups,
                          const ListContents& contents, const ReportRequest& request,
                          const std::string& output, const MapSources& sources, bool strict, bool allNotices);
int DrawMap(const MapArgs& args, const ODStore& store, const GroupTable& groups, const ListContents& contents,
            const ReportRequest& request, const std::string& output, const MapSources& sources, bool strict,
            bool allNotices);
// The options and reads of matrix, then `draw` in place of the table.
int RunMapCommand(const std::vector<std::string>& args, MapDrawer draw);

// What `run` asks of report and matrix for each table of a recipe: the
// report kept rather than written, or only the names it lacks.
struct KeptReport {
  std::optional<WorkbookTable> Table;
  WorkbookRecord Record;
};
struct ReportHooks {
  KeptReport* Keep = nullptr;
  std::vector<std::string>* Missing = nullptr;  // names not in the lists, e.g. 地区「X」; nothing is reported
  MapDrawer Draw = nullptr;                      // map: what draws the picture
};
int RunReportCommand(const std::vector<std::string>& args, bool matrix, const ReportHooks& hooks);

// Prints "corvane-report: <message>" and a pointer to --help on stderr and
// gives kExitUsage.
int UsageError(const std::string& message);

// True for the arguments that ask for the help text where an option may
// stand. Each command's parser asks it only there, never of an option's
// value, and then writes the help.
bool IsHelpOption(std::string_view arg);

// Writes `text` whole to standard output, or to the file at `path` when
// one is given (replacing it only once every byte is written), and gives
// kExitOk. When the file cannot be created, or writing or closing fails,
// the output failure with its reason goes to stderr and it gives
// kExitOutput; a file that was at `path` is then as it was.
int WriteOutput(std::string_view text, const std::optional<std::string>& path = std::nullopt);

}  // namespace corvane::cli
