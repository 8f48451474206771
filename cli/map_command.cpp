// corvane-report map --od OD_FILE --zones ZONE_FILE [options] --output
// map.svg|png|pdf: the window's map of the selection, drawn without a
// display. Built into corvane-report-map, which corvane-report starts for
// map, so that its other commands load neither GDAL nor Qt.
#include <iostream>

#include "commands.h"
#include "core/messages/messages.h"
#include "texts.h"
#include "aggregation/map_picture.h"
#include "aggregation/map_texts.h"
#include "core/formats/zone_file.h"
#include "core/text/named_value.h"
#include "drawing/map_painter.h"
#include "notice_output.h"

namespace corvane::cli {

namespace {

// An option that was not given succeeds and leaves `value` at the default its caller set, so a
// false result means a word that was given but is not among `choices`. That is why the callers may
// read *args.Fill and its like in their error messages.
template <typename T, size_t N>
bool Choose(const std::optional<std::string>& given, const NamedValue<T> (&choices)[N], T& value) {
  return !given || ParseNamedValue(*given, choices, value);
}

}  // namespace

// Runs as the Draw hook of RunMapCommand, once the OD and group files are read and the lists
// ticked, and gives the command's exit status. The map's own choices are checked before the zone
// file is read, so a mistyped option is told without waiting for that read.
int DrawMap(const MapArgs& args, const ODStore& store, const GroupTable& groups, const ListContents& contents,
            const ReportRequest& request, const std::string& output, const MapSources& sources, bool strict,
            bool allNotices) {
  if (!args.Zones) return UsageError(texts::kZonesRequired);
  MapInput input;
  if (args.Cut && !ParseMapCut(*args.Cut, input.Cut)) {
    return UsageError(texts::UnknownMapChoice("--cut", *args.Cut, "top:N、min:X、share:P"));
  }
  static constexpr NamedValue<MapFill> kFills[] = {{"none", MapFill::None},       {"inflow", MapFill::Inflow},
                                                   {"outflow", MapFill::Outflow}, {"net", MapFill::Net},
                                                   {"own", MapFill::OwnShare}};
  if (!Choose(args.Fill, kFills, input.Fill)) {
    return UsageError(texts::UnknownMapChoice("--fill", *args.Fill, "none、inflow、outflow、net、own"));
  }
  static constexpr NamedValue<MapWidth> kWidths[] = {{"sqrt", MapWidth::Sqrt}, {"linear", MapWidth::Linear}};
  if (!Choose(args.Width, kWidths, input.Width)) {
    return UsageError(texts::UnknownMapChoice("--width", *args.Width, "sqrt、linear"));
  }
  static constexpr NamedValue<ZoneTextEncoding> kEncodings[] = {
      {"auto", ZoneTextEncoding::Auto}, {"cp932", ZoneTextEncoding::Cp932}, {"utf-8", ZoneTextEncoding::Utf8}};
  ZoneTextEncoding encoding = ZoneTextEncoding::Auto;
  if (!Choose(args.ZoneEncoding, kEncodings, encoding)) {
    return UsageError(texts::UnknownMapChoice("--zone-encoding", *args.ZoneEncoding, "auto、cp932、utf-8"));
  }

  ZoneFile zones;
  // A zone file that cannot be read counts as a wrong argument, and one that was read but refused
  // as rejected input: the same split RunCommandOf makes for the group file.
  if (const ReadResult read = ReadZoneFile(*args.Zones, zones, encoding); !read.Ok()) {
    std::cerr << read.Message;
    return read.Status == ReadStatus::Unreadable ? kExitUsage : kExitRejected;
  }
  const std::vector<std::string>& zoneNames = contents.ZoneNames;
  ZoneJoin join;
  if (std::string message; !JoinZones(zones, zoneNames, ZoneLabelsOf(store, zoneNames), args.ZoneField.value_or(""), join, message)) {
    std::cerr << message;
    return kExitUsage;
  }
  const std::vector<Notice> notices = ZoneJoinNotices(join, *args.Zones);
  PrintNotices(notices, allNotices);
  // RunCommandOf has already applied --strict to the notices of the OD and group files, so this
  // covers those of the join. They are printed first, so that the reason for the failure is on
  // stderr, and no picture has been written yet.
  if (strict && !notices.empty()) return kExitRejected;

  // The first data set chosen; the base as for the OD table.
  const std::vector<bool>& chosen = request.Options.SelectedDataSets;
  // A map shows one data set: with {false, true, true} chosen, `first` stands at 1, DataSet
  // becomes 1 and the third is not drawn. RunCommandOf ticks them all when none is named and
  // refuses names it cannot find, so nothing is ticked here when the store has no data sets.
  const auto first = std::find(chosen.begin(), chosen.end(), true);
  if (first == chosen.end()) return UsageError(texts::kMapNoDataSet);
  // `input` borrows the store, groups, zones and join by pointer, so they must outlive its use;
  // `zones` and `join` are also needed again by LayoutMap below.
  input.Store = &store;
  input.Groups = &groups;
  input.Lists = request.Lists;
  input.DataSet = static_cast<int32_t>(first - chosen.begin());
  input.Base = request.Options.Compare.Base;
  input.BaseDataSet = static_cast<int32_t>(request.Options.Compare.DataSet);
  input.Zones = &zones;
  input.Join = &join;
  input.ZoneNames = zoneNames;
  input.ZoneTexts = contents.ZoneTexts;
  input.SourceFiles.push_back(map_texts::ODFileLine(FileNameOf(sources.OD)));
  if (sources.Groups) input.SourceFiles.push_back(map_texts::GroupFileLine(FileNameOf(*sources.Groups)));
  input.SourceFiles.push_back(map_texts::ZoneFileLine(FileNameOf(*args.Zones)));
  const MapData data = BuildMapData(input);
  // Made before the layout and held by name until the function returns, because Qt needs an
  // application object for its font and text work. As an unnamed temporary it would be gone before
  // LayoutMap ran.
  const auto application = OffscreenApplication();
  const MapLayout layout = LayoutMap(data, zones, join, MapView());
  if (std::string message; !SaveMapPicture(layout, output, data.Caption, message)) {
    std::cerr << message;
    // The output name tells the two failures apart: if MapFormatOf finds a format for it, the save
    // itself failed; if not, the name given was wrong and the status is that of a usage error.
    return MapFormatOf(output) ? kExitOutput : kExitUsage;
  }
  return kExitOk;
}
int RunMap(const std::vector<std::string>& args) { return RunMapCommand(args, DrawMap); }

}  // namespace corvane::cli
