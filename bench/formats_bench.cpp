// corvane-formats-bench [--runs N] [--keep DIR]: reading the other shapes
// of OD data at full size. A long table of 3,000 × 3,000 zones with two
// value columns (9 million lines) on 1, 2 and every thread, and an OMX file
// of 3,000 × 3,000 × 10 int32 matrices. Each read is checked against the
// data it was made from before it is timed; prints a Markdown table and
// whether the targets are met. Not part of the tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_files.h"
#include "core/formats/long_table_reader.h"
#include "core/formats/od_formats.h"
#include "core/formats/omx_file.h"
#include "core/platform/platform.h"

namespace {

using corvane::DataSetInfo;
using corvane::ODStore;
using corvane::bench::LongTableCode;
using corvane::bench::LongTableValue;

constexpr int32_t kZones = corvane::bench::kLongTableZones;

// Ends the process with status 1 at the first wrong answer, also from inside a timed read, so no
// figure is printed for it. std::exit skips the folder removal at the end of main.
void Require(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << "benchmark answer wrong: " << what << "\n";
    std::exit(1);
  }
}

// Checks a store read from the generated data: every cell of the first and
// the last data set, zone names in order.
void CheckStore(const ODStore& store, int32_t dataSets) {
  Require(store.DataSetCount() == dataSets, "data-set count");
  for (int32_t d : {0, dataSets - 1}) {
    const DataSetInfo& info = store.DataSets[static_cast<size_t>(d)];
    Require(info.RowCount == kZones && info.ColCount == kZones, "size");
    for (int32_t o = 0; o < kZones; ++o) {
      Require(store.RowNames[static_cast<size_t>(info.RowNameStart + o)] == LongTableCode(o), "zone name");
      Require(store.IntraFlows[static_cast<size_t>(info.RowNameStart + o)] == LongTableValue(d, o, o), "own-zone flow");
      for (int32_t e = 0; e < kZones; ++e) {
        // The test stands before the call because Require takes a std::string, which would
        // otherwise be built for each of 9 million cells. The diagonal is left out, since its
        // value was compared through IntraFlows above.
        if (o != e && store.Cell(info, o, e) != LongTableValue(d, o, e)) Require(false, "cell");
      }
    }
  }
}

// The cells of the mostly-zero OMX file: one in twenty of the dense ones.
int32_t MostlyZeroValue(int32_t d, int32_t o, int32_t e) {
  // 13 shares no factor with 20, so a row picks one column out of every 20 neighbours: for d = 0
  // and o = 1 these are 1, 21, 41 and so on. LongTableValue can give 0 at a picked cell too, so
  // somewhat fewer are not 0.
  return (o * 7 + e * 13 + d) % 20 == 0 || o == e ? LongTableValue(d, o, e) : 0;
}

ODStore MakeStore(int32_t dataSets, int32_t (*value)(int32_t, int32_t, int32_t) = LongTableValue) {
  ODStore store;
  const auto n = static_cast<size_t>(kZones);
  for (int32_t d = 0; d < dataSets; ++d) {
    DataSetInfo info;
    info.Name = "matrix" + std::to_string(d + 1);
    info.RowCount = info.ColCount = kZones;
    info.CellCount = kZones * kZones;
    // Computed in size_t and then narrowed; the tenth data set starts at 9 × 9,000,000 =
    // 81,000,000, well inside int32_t.
    info.FlowStart = static_cast<int32_t>(static_cast<size_t>(d) * n * n);
    info.RowNameStart = info.ColNameStart = d * kZones;
    for (int32_t o = 0; o < kZones; ++o) {
      for (int32_t e = 0; e < kZones; ++e) store.Flows.push_back(o == e ? 0 : value(d, o, e));
      store.IntraFlows.push_back(value(d, o, o));
      store.RowNames.push_back(LongTableCode(o));
    }
    store.DataSets.push_back(info);
  }
  // The data sets are square and use the same start in both name lists, so one copy after the loop
  // serves them all.
  store.ColNames = store.RowNames;
  return store;
}

template <typename Read>
double MedianSeconds(int runs, Read read) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    read();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // For an even count this is the upper of the two middle times: of 4, the third. runs must be at
  // least 1, which main ensures.
  return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string keep;
  // Options come in pairs, so a last word without a value is ignored. A count that atoi reads as 0
  // is raised to 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--keep") keep = argv[i + 1];
  }
  // The process id keeps concurrent runs out of each other's files; a folder given by --keep is
  // used as is and not removed.
  const std::filesystem::path folder =
      keep.empty() ? std::filesystem::temp_directory_path() / ("corvane-formats-bench-" + std::to_string(::getpid()))
                   : std::filesystem::path(keep);
  std::filesystem::create_directories(folder);
  const std::string longPath = (folder / "long_3000x3000x2.csv").string();
  const std::string omxPath = (folder / "od_3000x3000x10.omx").string();
  const std::string mostlyZeroPath = (folder / "od_3000x3000x10_5pc.omx").string();
  {
    const std::string text = corvane::bench::MakeLongTable();
    // The temporary stream closes at the end of the statement, so file_size below sees the whole
    // file. The enclosing block frees the text before any read is timed.
    std::ofstream(longPath, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    std::string message;
    // Require holds a reference to message, so it prints what the write put there whichever
    // argument is evaluated first.
    Require(corvane::WriteOmxFile(omxPath, MakeStore(10), message), message);
    Require(corvane::WriteOmxFile(mostlyZeroPath, MakeStore(10, MostlyZeroValue), message), message);
  }
  const double longMB = static_cast<double>(std::filesystem::file_size(longPath)) / 1e6;
  const double omxMB = static_cast<double>(std::filesystem::file_size(omxPath)) / 1e6;
  const int cores = corvane::platform::UsableProcessorCount();

  std::cout << "\n" << cores << " cores, median of " << runs << " runs, warm page cache.\n\n";
  std::cout << "| file | MB | threads | seconds | MB/s |\n|---|---|---|---|---|\n";
  std::vector<int> threadCounts = {1, 2, cores};
  threadCounts.erase(std::unique(threadCounts.begin(), threadCounts.end()), threadCounts.end());
  double oneThread = 0, everyThread = 0, twoThreads = 0;
  for (int threads : threadCounts) {
    corvane::ReadOptions options;
    options.Threads = threads;
    ODStore store;
    // This first read is outside the timing: it fills the store for the check and brings the file
    // into the page cache for the timed reads.
    Require(corvane::ReadLongTableFile(longPath, store, corvane::LongLayout::Auto, options).Ok(), "long table read");
    CheckStore(store, 2);
    const double seconds = MedianSeconds(runs, [&] {
      Require(corvane::ReadLongTableFile(longPath, store, corvane::LongLayout::Auto, options).Ok(), "long table read");
    });
    std::printf("| long table, 9,000,000 lines | %.0f | %d | %.3f | %.0f |\n", longMB, threads, seconds, longMB / seconds);
    // Separate tests, because one count can play two parts: with 2 cores the same rate is both
    // twoThreads and everyThread.
    if (threads == 1) oneThread = longMB / seconds;
    if (threads == 2) twoThreads = longMB / seconds;
    if (threads == cores) everyThread = longMB / seconds;
  }
  ODStore store;
  corvane::ODInputChoice omx;
  omx.Format = corvane::ODFormat::Omx;
  Require(corvane::ReadODInput(omxPath, store, omx).Ok(), "OMX read");
  CheckStore(store, 10);
  const double omxSeconds = MedianSeconds(runs, [&] { Require(corvane::ReadODInput(omxPath, store, omx).Ok(), "OMX read"); });
  std::printf("| OMX, 10 int32 matrices | %.0f | 1 | %.3f | %.0f |\n", omxMB, omxSeconds, omxMB / omxSeconds);
  // The same shape with one cell in twenty not 0: each matrix is read
  // straight into sparse rows, its dense matrix never made.
  Require(corvane::ReadODInput(mostlyZeroPath, store, omx).Ok(), "OMX read");
  Require(store.DataSetCount() == 10, "data-set count");
  size_t kept = 0;
  for (const DataSetInfo& info : store.DataSets) {
    Require(info.Sparse >= 0, "sparse form");
    kept += corvane::KeptCells(store, info);
    // Every 97th row makes a sample of 31 rows, each compared over all its columns.
    for (int32_t o = 0; o < kZones; o += 97) {
      for (int32_t e = 0; e < kZones; ++e) {
        // info must stay a reference into DataSets: its distance from the first element is the
        // data set's number.
        const int32_t d = static_cast<int32_t>(&info - store.DataSets.data());
        if (o != e && store.Cell(info, o, e) != MostlyZeroValue(d, o, e)) Require(false, "cell");
      }
    }
  }
  const double mostlyZeroSeconds =
      MedianSeconds(runs, [&] { Require(corvane::ReadODInput(mostlyZeroPath, store, omx).Ok(), "OMX read"); });
  const double mostlyZeroMB = static_cast<double>(std::filesystem::file_size(mostlyZeroPath)) / 1e6;
  std::printf("| OMX, 10 int32 matrices, 5 %% not 0 (%.0f MB kept) | %.0f | 1 | %.3f | %.0f |\n",
              static_cast<double>(kept) * 8 / 1e6, mostlyZeroMB, mostlyZeroSeconds, mostlyZeroMB / mostlyZeroSeconds);

  // The limits apply to the medians measured above. The thread target is met when either the
  // 2-thread or the every-thread rate beats one thread.
  const struct {
    std::string text;
    bool ok;
  } checks[] = {
      {"long table: 1 thread at least 150 MB/s", oneThread >= 150},
      {"long table: more threads faster than one", std::max(twoThreads, everyThread) > oneThread},
      {"OMX 3,000 × 3,000 × 10: under 1 s", omxSeconds < 1.0},
  };
  std::cout << "\n";
  bool all = true;
  for (const auto& check : checks) {
    std::cout << "- " << (check.ok ? "met" : "MISSED") << ": " << check.text << "\n";
    all = all && check.ok;
  }
  if (keep.empty()) std::filesystem::remove_all(folder);
  // A missed target gives the same status as a wrong answer; the printed text tells them apart.
  return all ? 0 : 1;
}
