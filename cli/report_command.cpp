// corvane-report report|matrix --od OD_FILE [options]: the window's
// reports, from the same lists and the same report request, written as
// UTF-8. `report` runs the start command's two methods, `matrix` the OD
// table; they share every option but their own few.
#include <algorithm>
#include <array>
#include <charconv>
#include <future>
#include <iostream>
#include <optional>
#include <string_view>

#include "aggregation/aggregation_texts.h"
#include "aggregation/list_contents.h"
#include "aggregation/report_workbook.h"
#include "aggregation/report_request.h"
#include "commands.h"
#include "core/formats/od_reader.h"
#include "core/formats/read_file.h"
#include "core/platform/parallel.h"
#include "core/store/group_table.h"
#include "core/text/named_value.h"
#include "input_options.h"
#include "notice_output.h"
#include "output_options.h"
#include "texts.h"

namespace corvane::cli {
namespace {

// The command whose options are being read.
enum class Command { Report, Matrix, Map };

struct ReportArgs {
  Command Of = Command::Report;
  bool HelpWanted = false;
  std::optional<std::string> OdPath;
  std::optional<std::string> GroupPath;
  std::optional<std::string> OutputPath;
  std::optional<std::string> Values;
  ReportMethod Method = ReportMethod::OD;
  bool MethodGiven = false;
  bool NameColumn = true;
  std::vector<std::string> DataSetIndexes;
  std::vector<std::string> DataSetNames;
  std::vector<std::string> OriginZones, OriginGroups, DestZones, DestGroups;
  bool AllOriginGroups = false, AllDestGroups = false;
  bool Strict = false;  // any notice fails the command
  bool AllNotices = false;  // every notice printed, not one line per kind
  bool EachArea = false;
  // The base of a comparison: a data set by name, of --od or of a file of its own.
  std::optional<std::string> CompareDataSet;
  std::optional<std::string> CompareOdPath;
  std::optional<std::string> CompareShow;
  ODTableSwitches Table;
  OutputChoice Output;
  InputOptions Input;
  std::vector<std::string> InputArgs;  // the reading options as given, for a workbook's notes
  GroupReadOptions Groups;
  MapArgs Map;
};

// The options without a value; `Only` names the one command that has it,
// and `AlsoMap` lets map take it too (the selection's own).
struct Switch {
  const char* Option;
  std::optional<Command> Only;
  void (*Set)(ReportArgs&);
  bool AlsoMap = false;
};

const Switch kSwitches[] = {
    {"--no-name-column", std::nullopt, [](ReportArgs& a) { a.NameColumn = false; }},
    {"--strict", std::nullopt, [](ReportArgs& a) { a.Strict = true; }},
    {"--all-notices", std::nullopt, [](ReportArgs& a) { a.AllNotices = true; }},
    {"--each-area", Command::Report, [](ReportArgs& a) { a.EachArea = true; }},
    {"--no-own-zone", Command::Matrix, [](ReportArgs& a) { a.Table.OwnZoneFlows = false; }},
    {"--others", Command::Matrix, [](ReportArgs& a) { a.Table.Others = true; }},
    {"--all-origin-groups", Command::Matrix, [](ReportArgs& a) { a.AllOriginGroups = true; }, true},
    {"--all-dest-groups", Command::Matrix, [](ReportArgs& a) { a.AllDestGroups = true; }, true},
};

// A number of decimal digits only, within `limit`.
std::optional<size_t> ParseIndex(std::string_view text, size_t limit) {
  size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value >= limit) return std::nullopt;
  return value;
}

// Parses the options; gives an empty text on success, else the usage error.
// A request for help where an option stands ends the parse; where a value
// stands it is that value.
std::string ParseArgs(const std::vector<std::string>& args, ReportArgs& parsed) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (IsHelpOption(option)) {
      parsed.HelpWanted = true;
      return {};
    }
    if (std::string error; TakeOutputOption(args, i, parsed.Output, error)) {
      if (!error.empty()) return error;
      continue;
    }
    const size_t first = i;
    if (std::string error;
        TakeInputOption(args, i, parsed.Input, error) || TakeGroupOption(args, i, parsed.Groups, error)) {
      if (!error.empty()) return error;
      parsed.InputArgs.insert(parsed.InputArgs.end(), args.begin() + static_cast<std::ptrdiff_t>(first),
                              args.begin() + static_cast<std::ptrdiff_t>(i + 1));
      continue;
    }
    const auto isSwitch = [&](const Switch& s) { return option == s.Option; };
    if (const auto* s = std::find_if(std::begin(kSwitches), std::end(kSwitches), isSwitch); s != std::end(kSwitches)) {
      if (s->Only && *s->Only != parsed.Of && !(s->AlsoMap && parsed.Of == Command::Map)) {
        return texts::UnknownOption(option);
      }
      s->Set(parsed);
      continue;
    }
    if (parsed.Of == Command::Map) {
      if (std::optional<std::string>* slot = parsed.Map.Slot(option)) {
        if (i + 1 >= args.size()) return texts::MissingValue(option);
        if (*slot) return texts::GivenTwice(option);
        *slot = args[++i];
        continue;
      }
    }
    // The value boxes and the method choice belong to `report` alone.
    const bool reportOnly = option == "--values" || option == "--method";
    const bool takesValue = option == "--od" || option == "--groups" || option == "--output" || reportOnly ||
                            option == "--dataset-index" || option == "--dataset" || option == "--origin-zone" ||
                            option == "--origin-group" || option == "--dest-zone" || option == "--dest-group" ||
                            option == "--compare" || option == "--compare-dataset" || option == "--compare-od" ||
                            option == "--compare-show";
    if (!takesValue || (reportOnly && parsed.Of != Command::Report)) return texts::UnknownOption(option);
    if (i + 1 >= args.size()) return texts::MissingValue(option);
    const std::string& value = args[++i];
    auto once = [&](std::optional<std::string>& slot) -> std::string {
      if (slot) return texts::GivenTwice(option);
      slot = value;
      return {};
    };
    if (option == "--od") {
      if (auto error = once(parsed.OdPath); !error.empty()) return error;
    } else if (option == "--groups") {
      if (auto error = once(parsed.GroupPath); !error.empty()) return error;
    } else if (option == "--output") {
      if (auto error = once(parsed.OutputPath); !error.empty()) return error;
    } else if (option == "--values") {
      if (auto error = once(parsed.Values); !error.empty()) return error;
    } else if (option == "--compare" || option == "--compare-dataset") {
      // --compare NAME is the short form of --compare-dataset NAME.
      if (auto error = once(parsed.CompareDataSet); !error.empty()) return error;
    } else if (option == "--compare-od") {
      if (auto error = once(parsed.CompareOdPath); !error.empty()) return error;
    } else if (option == "--compare-show") {
      if (auto error = once(parsed.CompareShow); !error.empty()) return error;
    } else if (option == "--method") {
      if (parsed.MethodGiven) return texts::GivenTwice(option);
      parsed.MethodGiven = true;
      static constexpr NamedValue<ReportMethod> kMethods[] = {{"od", ReportMethod::OD}, {"inout", ReportMethod::InOut}};
      if (!ParseNamedValue(value, kMethods, parsed.Method)) return texts::UnknownMethod(value);
    } else if (option == "--dataset-index") {
      parsed.DataSetIndexes.push_back(value);
    } else if (option == "--dataset") {
      parsed.DataSetNames.push_back(value);
    } else if (option == "--origin-zone") {
      parsed.OriginZones.push_back(value);
    } else if (option == "--origin-group") {
      parsed.OriginGroups.push_back(value);
    } else if (option == "--dest-zone") {
      parsed.DestZones.push_back(value);
    } else {
      parsed.DestGroups.push_back(value);
    }
  }
  if (!parsed.OdPath) return texts::kODFileRequired;
  if (parsed.CompareShow && !parsed.CompareDataSet && !parsed.CompareOdPath) return texts::kCompareShowAlone;
  if (parsed.EachArea && parsed.Method != ReportMethod::InOut) return texts::kEachAreaIsInOut;
  if (parsed.Of == Command::Map && !parsed.OutputPath) return texts::kMapOutputRequired;
  return {};
}

// Calls take(item) for each item of the comma-separated `list`; gives the
// first error it gives, or an empty text.
template <typename Take>
std::string ForEachItem(const std::string& list, Take take) {
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view item = std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (std::string error = take(item); !error.empty()) return error;
    if (comma == std::string::npos) return {};
    start = comma + 1;
  }
}

// Ticks the value boxes that `list` names ("0,2"; "" ticks none).
template <size_t N>
std::string TickValues(const std::string& list, std::array<bool, N>& boxes) {
  boxes.fill(false);
  if (list.empty()) return {};
  return ForEachItem(list, [&](std::string_view item) -> std::string {
    const auto box = ParseIndex(item, N);
    if (!box) return texts::NotAValueBox(item, N);
    boxes[*box] = true;
    return {};
  });
}

// Shows the blocks that `list` names ("value,ratio"), in their own order
// whatever the order of the list.
std::string ShowBlocks(const std::string& list, std::array<bool, kCompareBlocks>& show) {
  static constexpr const char* kBlockNames[kCompareBlocks] = {"value", "diff", "ratio"};
  show.fill(false);
  return ForEachItem(list, [&](std::string_view item) -> std::string {
    const auto* name = std::find(std::begin(kBlockNames), std::end(kBlockNames), item);
    if (name == std::end(kBlockNames)) return texts::NotABlock(item);
    show[static_cast<size_t>(name - std::begin(kBlockNames))] = true;
    return {};
  });
}

// The first data set of `store` named `name`, if any.
std::optional<size_t> DataSetNamed(const ODStore& store, const std::string& name) {
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    if (store.DataSets[j].Name == name) return j;
  }
  return std::nullopt;
}

// Ticks the entries whose text is `name`; gives how many it ticked.
size_t TickByText(const std::vector<std::string>& texts, ListSnapshot& list, const std::string& name) {
  size_t ticked = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == name) {
      list.Ticked[i] = true;
      ++ticked;
    }
  }
  return ticked;
}

ListSnapshot Unticked(const std::vector<std::string>& texts) { return {texts, std::vector<bool>(texts.size(), false)}; }

// What a workbook's notes say of this run besides the selection.
WorkbookRecord MakeWorkbookRecord(const ReportArgs& parsed, const std::vector<Notice>& notices) {
  WorkbookRecord record = NewWorkbookRecord(notices);
  std::string options;
  for (const std::string& arg : parsed.InputArgs) options += (options.empty() ? "" : " ") + arg;
  record.Files.push_back(ODFileRecord(*parsed.OdPath, parsed.Input.Choice, options));
  if (parsed.GroupPath) record.Files.push_back({aggregation_texts::kRoleGroupFile, *parsed.GroupPath, "", "", true});
  if (parsed.CompareOdPath) {
    InputFileRecord base = ODFileRecord(*parsed.CompareOdPath, parsed.Input.Choice, options);
    base.Role = aggregation_texts::kRoleCompareFile;
    record.Files.push_back(base);
  }
  return record;
}

int RunCommandOf(const std::vector<std::string>& args, Command command, const ReportHooks& hooks);

}  // namespace

// Both commands: the options, the reads, the lists ticked as the window
// would have them, the report request, the output; or, for a recipe, the
// report kept for its workbook, or only the names it lacks.
int RunReportCommand(const std::vector<std::string>& args, bool matrix, const ReportHooks& hooks) {
  return RunCommandOf(args, matrix ? Command::Matrix : Command::Report, hooks);
}

int RunMapCommand(const std::vector<std::string>& args, MapDrawer draw) {
  ReportHooks hooks;
  hooks.Draw = draw;
  return RunCommandOf(args, Command::Map, hooks);
}

namespace {

int RunCommandOf(const std::vector<std::string>& args, Command command, const ReportHooks& hooks) {
  ReportArgs parsed;
  parsed.Of = command;
  if (const std::string error = ParseArgs(args, parsed); !error.empty()) return UsageError(error);
  if (parsed.HelpWanted) return WriteOutput(texts::Help());

  ReportRequest request;
  request.Method = command == Command::Matrix ? ReportMethod::ODTable : parsed.Method;
  request.Table = parsed.Table;
  ReportOptions& options = request.Options;
  options.NameColumn = parsed.NameColumn;
  options.Threads = DefaultThreadCount();
  options.EachArea = parsed.EachArea;
  if (parsed.CompareShow) {
    if (const std::string error = ShowBlocks(*parsed.CompareShow, options.Compare.Show); !error.empty()) {
      return UsageError(error);
    }
  }
  if (parsed.Values) {
    const std::string error = parsed.Method == ReportMethod::OD ? TickValues(*parsed.Values, options.ODValues)
                                                                : TickValues(*parsed.Values, options.InOutValues);
    if (!error.empty()) return UsageError(error);
  }

  // The group file is read on a thread of its own while the OD file is;
  // its zones are checked against the store once both are in.
  GroupTable groups;
  std::future<ReadResult> groupReading;
  if (parsed.GroupPath) {
    groupReading = std::async(std::launch::async, [&] { return ReadGroupDefFile(*parsed.GroupPath, groups, parsed.Groups); });
  }
  ODStore store;
  const ReleaseAtEnd release(store, parsed.Input);
  std::vector<Notice> notices;
  if (const int status = ReadODForCommand(*parsed.OdPath, store, parsed.Input, notices); status != kExitOk) return status;
  request.ODFileLoaded = true;
  if (parsed.GroupPath) {
    const ReadResult groupRead = groupReading.get();
    AddGroupNotices(groupRead, store, groups, notices);
    if (!groupRead.Ok()) {
      std::cerr << groupRead.Message;
      return groupRead.Status == ReadStatus::Unreadable ? kExitUsage : kExitRejected;
    }
  }
  // The base of a comparison: a data set of the file read or of one of its
  // own (its first data set unless one is named), read as --od is.
  ODStore compareStore;
  const ReleaseAtEnd releaseBase(compareStore, parsed.Input);
  if (parsed.CompareOdPath) {
    std::vector<Notice> compareNotices;
    if (const int status = ReadODForCommand(*parsed.CompareOdPath, compareStore, parsed.Input, compareNotices);
        status != kExitOk) {
      return status;
    }
    notices.insert(notices.end(), compareNotices.begin(), compareNotices.end());
  }
  if (parsed.CompareOdPath || parsed.CompareDataSet) {
    const ODStore& base = parsed.CompareOdPath ? compareStore : store;
    const std::optional<size_t> dataSet =
        parsed.CompareDataSet ? DataSetNamed(base, *parsed.CompareDataSet) : std::optional<size_t>(0);
    if (!dataSet || *dataSet >= base.DataSets.size()) {
      return UsageError(texts::NoBaseDataSet(parsed.CompareDataSet.value_or("")));
    }
    options.Compare.Base = &base;
    options.Compare.DataSet = *dataSet;
  }
  // The notices change nothing; --strict makes them fail the command
  // before anything is written.
  PrintNotices(notices, parsed.AllNotices);
  if (parsed.Strict && !notices.empty()) return kExitRejected;
  const ListContents contents = BuildListContents(store, groups);

  // Data sets: by position and by name; neither selects all.
  const size_t dataSetCount = contents.DataSetNames.size();
  const bool selectAll = parsed.DataSetIndexes.empty() && parsed.DataSetNames.empty();
  options.SelectedDataSets.assign(dataSetCount, selectAll);
  for (const std::string& text : parsed.DataSetIndexes) {
    const auto index = ParseIndex(text, dataSetCount);
    if (!index) return UsageError(texts::NoDataSetAt(text, dataSetCount));
    options.SelectedDataSets[*index] = true;
  }
  for (const std::string& name : parsed.DataSetNames) {
    bool found = false;
    for (size_t j = 0; j < dataSetCount; ++j) {
      if (contents.DataSetNames[j] == name) {
        options.SelectedDataSets[j] = true;
        found = true;
      }
    }
    if (!found) return UsageError(texts::NoDataSetNamed(name));
  }

  // The four lists as the window fills them, ticked by text. They keep
  // their own order whatever the order of the options.
  SelectionLists& lists = request.Lists;
  lists = {Unticked(contents.ZoneTexts), Unticked(contents.GroupNames), Unticked(contents.ZoneTexts),
           Unticked(contents.GroupNames)};
  // A zone is ticked by its text in the list or by its name (a code the
  // list shows as its label).
  struct Ticks {
    const std::vector<std::string>& names;
    const std::vector<std::string>& texts;
    const std::vector<std::string>* zoneNames;
    ListSnapshot& list;
    const char* what;
  } ticks[] = {
      {parsed.OriginZones, contents.ZoneTexts, &contents.ZoneNames, lists.OriginZones, texts::kZone},
      {parsed.OriginGroups, contents.GroupNames, nullptr, lists.OriginGroups, texts::kGroup},
      {parsed.DestZones, contents.ZoneTexts, &contents.ZoneNames, lists.DestZones, texts::kZone},
      {parsed.DestGroups, contents.GroupNames, nullptr, lists.DestGroups, texts::kGroup},
  };
  for (Ticks& t : ticks) {
    for (const std::string& name : t.names) {
      if (TickByText(t.texts, t.list, name) > 0) continue;
      if (t.zoneNames != nullptr && TickByText(*t.zoneNames, t.list, name) > 0) continue;
      if (!hooks.Missing) return UsageError(texts::NotInTheList(t.what, name));
      hooks.Missing->push_back(texts::NamedEntry(t.what, name));
    }
  }
  if (hooks.Missing) return kExitOk;
  if (parsed.AllOriginGroups) lists.OriginGroups.Ticked.assign(contents.GroupNames.size(), true);
  if (parsed.AllDestGroups) lists.DestGroups.Ticked.assign(contents.GroupNames.size(), true);
  if (command == Command::Map) {
    MapSources sources{*parsed.OdPath, parsed.GroupPath, parsed.CompareOdPath};
    return hooks.Draw(parsed.Map, store, groups, contents, request, *parsed.OutputPath, sources,
                      parsed.Strict, parsed.AllNotices);
  }

  ReportResult report = MakeReport(store, groups, request);
  if (!report.Ok) {
    std::cerr << report.Warning << "\n";
    return kExitRejected;
  }
  if (!report.Notice.empty()) std::cerr << report.Notice << "\n";
  PrintNotices(report.Notices, parsed.AllNotices);
  if (hooks.Keep) {
    hooks.Keep->Table.emplace(std::move(report.Text), store, request);
    hooks.Keep->Record = MakeWorkbookRecord(parsed, notices);
    return kExitOk;
  }
  const WorkbookSheets sheets = [&, workbook = std::optional<ReportWorkbook>()]() mutable {
    workbook.emplace(std::move(report.Text), store, request, MakeWorkbookRecord(parsed, notices));
    return workbook->Sheets();
  };
  return WriteTable(parsed.OutputPath, report.Text, parsed.Output, sheets);
}

}  // namespace

int RunReport(const std::vector<std::string>& args) { return RunReportCommand(args, false, {}); }

int RunMatrix(const std::vector<std::string>& args) { return RunReportCommand(args, true, {}); }

}  // namespace corvane::cli
