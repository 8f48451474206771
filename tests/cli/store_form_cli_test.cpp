// Dense and sparse stores are the same to every command: each command over
// each file gives the same exit code, output and files whichever form the
// store keeps its data sets in (CORVANE_STORE forces one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../file_bytes.h"
#include "process.h"
#include "../scratch_folder.h"

namespace corvane {
namespace {

using corvane::testing::ProcessResult;
using corvane::testing::RunReportTool;
using corvane::testing_support::FileBytes;
using corvane::testing_support::ScratchFolder;
using corvane::testing_support::WriteFileBytes;

void SetStoreForm(const char* form) {
#ifdef _WIN32
  ::_putenv_s("CORVANE_STORE", form);
#else
  ::setenv("CORVANE_STORE", form, 1);
#endif
}

// A long table of `zones` zones and about `lines` lines in random order:
// repeated pairs, zeros, own-zone lines and, with `keys`, a data-set column.
std::string GeneratedLongTable(uint32_t seed, int zones, int lines, int keys) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text = keys > 0 ? "dataset,o,d,trips,cars\n" : "o,d,trips,cars\n";
  for (int i = 0; i < lines; ++i) {
    if (keys > 0) text += "k" + std::to_string(pick(keys)) + ",";
    const int o = pick(zones);
    const int d = pick(5) == 0 ? o : pick(zones);
    text += "m" + std::to_string(5339 + o * 7) + ",m" + std::to_string(5339 + d * 7) + "," +
            std::to_string(pick(4) == 0 ? 0 : pick(1000) - 100) + "," + std::to_string(pick(50)) + "\n";
  }
  return text;
}

TEST(StoreFormCliTest, EveryCommandGivesTheSameBytesDenseAndSparse) {
  ScratchFolder folder("corvane-store-form-");
  const std::string dir = folder.Path() + "/";
  WriteFileBytes(dir + "sparse_long.csv", GeneratedLongTable(7, 80, 300, 0));
  WriteFileBytes(dir + "keyed_long.csv", GeneratedLongTable(11, 40, 500, 3));
  WriteFileBytes(dir + "dense_long.csv", GeneratedLongTable(13, 12, 400, 0));
  struct File {
    std::string path;
    std::vector<std::string> reading;  // options every command reads it with
    bool map = false;                  // its zones are those of the samples' zone file
  } const files[] = {
      {CORVANE_SAMPLES_DIR "/od_sample.csv", {}, true},
      {CORVANE_SAMPLES_DIR "/od_sample_long.csv", {"--od-format", "long"}, true},
      {CORVANE_TEST_DATA_DIR "/long_code_names.csv", {"--od-format", "long"}},
      {CORVANE_TEST_DATA_DIR "/od_codes.csv", {}},
      {CORVANE_TEST_DATA_DIR "/decimals_od.csv", {"--decimals", "2"}},
      {dir + "sparse_long.csv", {"--od-format", "long"}},
      {dir + "sparse_long.csv", {"--od-format", "long", "--decimals", "3"}},
      {dir + "keyed_long.csv", {"--od-format", "long"}},
      {dir + "dense_long.csv", {"--od-format", "long"}},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.path + (file.reading.size() > 2 ? " " + file.reading.back() : std::string()));
    SetStoreForm("dense");
    std::vector<std::string> dumpArgs = {"dump", file.path};
    dumpArgs.insert(dumpArgs.end(), file.reading.begin(), file.reading.end());
    const ProcessResult dumped = RunReportTool(dumpArgs);
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const auto store = nlohmann::json::parse(dumped.out)["datasets"];
    const auto zones = store[0]["row_names"].get<std::vector<std::string>>();
    ASSERT_GE(zones.size(), 3u);
    // Ticks: a few zones each way, and every zone for the whole table.
    std::vector<std::string> some = {"--origin-zone", zones[0], "--origin-zone", zones[2],
                                     "--dest-zone", zones[1], "--dest-zone", zones.back()};
    std::vector<std::string> all;
    for (const std::string& zone : zones) all.insert(all.end(), {"--origin-zone", zone, "--dest-zone", zone});
    const std::string base = store[store.size() - 1]["name"];
    auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
      args.insert(args.end(), more.begin(), more.end());
      return args;
    };
    std::vector<std::vector<std::string>> commands = {
        {"dump", file.path},
        {"check", "--od", file.path},
        with({"report", "--od", file.path}, some),
        with({"report", "--od", file.path, "--compare-dataset", base, "--compare-show", "value,diff,ratio"}, some),
        with({"report", "--od", file.path, "--method", "inout"}, some),
        with({"report", "--od", file.path, "--method", "inout", "--each-area"}, some),
        with({"matrix", "--od", file.path}, some),
        with({"matrix", "--od", file.path}, all),
        with({"matrix", "--od", file.path, "--compare-dataset", base, "--format", "csv"}, all),
        {"convert", file.path, dir + "out.csv"},
        {"convert", file.path, dir + "out.csv", "--to", "long"},
    };
#ifdef CORVANE_TEST_OMX
    commands.push_back({"convert", file.path, dir + "out.omx"});
#endif
#ifdef CORVANE_TEST_MAP
    if (file.map) {
      for (const char* fill : {"inflow", "net"}) {
        commands.push_back(with({"map", "--od", file.path, "--zones", CORVANE_SAMPLES_DIR "/zones_sample.geojson", "--fill", fill,
                                 "--cut", "top:5", "--output", dir + "out.svg"}, all));
      }
    }
#endif
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(command[0] + " " + command[command.size() - 1]);
      const std::vector<std::string> args = with(command, file.reading);
      std::string written[2];
      ProcessResult results[2];
      for (int form = 0; form < 2; ++form) {
        SetStoreForm(form == 0 ? "dense" : "sparse");
        std::remove((dir + "out.csv").c_str());
        std::remove((dir + "out.omx").c_str());
        std::remove((dir + "out.svg").c_str());
        results[form] = RunReportTool(args);
        // An OMX file is compared by what it holds, as HDF5 may stamp it.
        written[form] = command[0] == "map"                   ? FileBytes(dir + "out.svg")
                        : command[0] != "convert"             ? std::string()
                        : command.back().ends_with(".csv") ? FileBytes(dir + "out.csv")
                                                           : RunReportTool({"dump", dir + "out.omx"}).out;
      }
      EXPECT_EQ(results[1].exitCode, results[0].exitCode);
      EXPECT_EQ(results[1].out, results[0].out);
      EXPECT_EQ(results[1].err, results[0].err);
      EXPECT_EQ(written[1], written[0]);
      if (command[0] != "check") {
        EXPECT_EQ(results[0].exitCode, 0) << results[0].err;
      }
    }
  }
  SetStoreForm("");
}

// A long table written by convert reads back, by --od-format long and by
// the guess, as the store it was written from, whichever form that was.
TEST(StoreFormCliTest, ALongTableWrittenReadsBackAsTheSameStore) {
  ScratchFolder folder("corvane-long-out-");
  const std::string dir = folder.Path() + "/";
  WriteFileBytes(dir + "sparse_long.csv", GeneratedLongTable(7, 80, 300, 0));
  WriteFileBytes(dir + "keyed_long.csv", GeneratedLongTable(11, 40, 500, 3));
  // Zones that first stand as destinations of an earlier row, and a zone
  // with no flow at all but its own zero line.
  WriteFileBytes(dir + "late_zones.csv", "平日,a,b,c,d\r\na,0,0,0,4\r\nb,0,0,0,0\r\nc,0,0,0,0\r\nd,0,3,0,1\r\n");
  struct File {
    std::string path;
    std::vector<std::string> reading;  // how the file itself is read
    std::vector<std::string> writing;  // more options of convert
  } const files[] = {
      {CORVANE_SAMPLES_DIR "/od_sample.csv", {}, {}},
      {CORVANE_SAMPLES_DIR "/od_sample_long.csv", {"--od-format", "long"}, {"--encoding", "cp932"}},
      {CORVANE_TEST_DATA_DIR "/long_code_names.csv", {"--od-format", "long"}, {}},
      {CORVANE_TEST_DATA_DIR "/matrix_example.csv", {}, {"--encoding", "utf-8"}},
      {CORVANE_TEST_DATA_DIR "/od_cp932_crlf.csv", {}, {"--encoding", "cp932"}},
      {CORVANE_TEST_DATA_DIR "/decimals_od.csv", {"--decimals", "2"}, {}},
      {dir + "sparse_long.csv", {"--od-format", "long"}, {}},
      {dir + "sparse_long.csv", {"--od-format", "long", "--decimals", "3"}, {}},
      {dir + "keyed_long.csv", {"--od-format", "long"}, {}},
      {dir + "late_zones.csv", {}, {}},
  };
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  for (const File& file : files) {
    for (const char* form : {"dense", "sparse"}) {
      SCOPED_TRACE(file.path + " " + form + (file.reading.size() > 2 ? " " + file.reading.back() : std::string()));
      SetStoreForm(form);
      const ProcessResult want = RunReportTool(with({"dump", file.path}, file.reading));
      ASSERT_EQ(want.exitCode, 0) << want.err;
      const std::string out = dir + "out.csv";
      const ProcessResult converted =
          RunReportTool(with(with({"convert", file.path, out, "--to", "long"}, file.reading), file.writing));
      ASSERT_EQ(converted.exitCode, 0) << converted.err;
      // The values' decimals are the read's own, not the file's.
      std::vector<std::string> back;
      if (file.reading.size() >= 2 && file.reading[file.reading.size() - 2] == "--decimals") {
        back = {"--decimals", file.reading.back()};
      }
      for (const std::vector<std::string>& shape : {std::vector<std::string>{"--od-format", "long"}, std::vector<std::string>{}}) {
        const ProcessResult got = RunReportTool(with(with({"dump", out}, shape), back));
        ASSERT_EQ(got.exitCode, 0) << got.err;
        EXPECT_EQ(nlohmann::json::parse(got.out)["datasets"], nlohmann::json::parse(want.out)["datasets"]);
      }
    }
  }
  SetStoreForm("");
}

}  // namespace
}  // namespace corvane
