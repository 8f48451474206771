// The window's own share of the wait: filling the five lists after a read
// of 3,000 zones × 10 data sets (and of 10,000 zones), and the start command
// with 1,000 origins and 1,000 destinations ticked, clipboard included, and
// the OD table of those ticks (1,000 × 1,000 per data set); then the result
// view of a 3,000 × 3,000 OD table, plain and against a base: the table's
// F6 with the view never opened, the view's first open, and F6 again with
// the view open, each until the view has painted; and lists of 200,000
// entries: filling them, a tick with the finder open, and the finder's
// keystrokes, for groups and for zones (a long table of 200,000 zones,
// where the store holds them), with the reports of 1,000 × 1,000 ticks
// among 200,000 zones beside the report alone.
// Runs headless; prints the median of several runs of each step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include "aggregation/report_request.h"
#include "aggregation/reports.h"
#include "bench_files.h"
#include "check_list.h"
#include "core/platform/platform.h"
#include "frm_od.h"
#include "main_window.h"
#include "platform.h"
#include "result_view.h"
#include "zone_finder.h"

namespace corvane::bench {
namespace {

// Answers the file dialog with one path and keeps the last clipboard text.
class BenchPlatform final : public Platform {
 public:
  QString Path;
  int Filter = 0;  // the file dialog's entry left chosen: 2 for a long table
  QString Clipboard;
  QStringList Messages;
  std::optional<ChosenFile> ChooseOpenFile(QWidget*, const QString&, const QString&, const QStringList&) override {
    return ChosenFile{Path, QFileInfo(Path).fileName(), Filter};
  }
  std::optional<SaveChoice> ChooseSaveFile(QWidget*, const QString&, const QString&, const QStringList&,
                                           const QStringList&, int) override {
    return std::nullopt;
  }
  void ShowMessage(QWidget*, MessageStyle, const QString& text) override { Messages << text; }
  void ShowMessageWithDetails(QWidget*, MessageStyle, const QString& text, const QString&) override { Messages << text; }
  bool ShowMessageWithAction(QWidget*, MessageStyle, const QString& text, const QString&, const QString&) override {
    Messages << text;
    return false;
  }
  bool RunDialog(QDialog&) override { return true; }
  bool OpenWithDesktop(const QString&) override { return true; }
  void SetClipboardText(const QString& text) override { Clipboard = text; }
  bool KeepClipboard(const QString&) override { return true; }
  void SetBusyCursor() override {}
  void RestoreCursor() override {}
  // The read runs here, on this thread, as the timings measure it.
  void RunResponsively(QWidget*, const std::function<void()>& work, const std::function<WorkProgress()>&,
                       const std::function<void()>&) override {
    work();
  }
  QString ProgramDirectory() const override { return QDir::tempPath(); }
  QString DocumentsDirectory() const override { return QDir::tempPath(); }
};

double MedianMs(int runs, const std::function<void()>& step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "window-bench: wrong answer: %s\n", what);
    std::exit(1);
  }
}

template <typename T>
T* Find(QWidget& window, const char* name) {
  T* widget = window.findChild<T*>(QString::fromUtf8(name));
  Require(widget != nullptr, name);
  return widget;
}

void Measure(const QString& dir, int zones, int dataSets) {
  const QString path = dir + QStringLiteral("/od_%1x%2.csv").arg(zones).arg(dataSets);
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << MakeODFile({zones, dataSets, true, true, false, 3});
  }
  BenchPlatform platform;
  platform.Path = path;
  FrmOD window(platform);
  window.ReadODFileCommand();
  Require(window.Store().DataSetCount() == dataSets, "read");
  CheckListModel& origins = Find<CheckList>(window, "lstOrigin(0)")->Entries();
  CheckListModel& dests = Find<CheckList>(window, "lstDestination(0)")->Entries();
  auto* dataSetList = Find<QListWidget>(window, "lstDataSet");
  Require(origins.Count() == zones, "zone list");

  const double fill = MedianMs(5, [&] { window.FillLists(); });

  // 1,000 origins and 1,000 destinations, all data sets, every value.
  const int ticked = std::min(1000, zones / 2);
  for (int i = 0; i < ticked; ++i) origins.SetTicked(i, true);
  for (int i = ticked; i < 2 * ticked; ++i) dests.SetTicked(i, true);
  dataSetList->selectAll();
  for (int k = 0; k < 3; ++k) Find<QCheckBox>(window, ("chkOD_Val(" + std::to_string(k) + ")").c_str())->setChecked(true);
  for (int k = 0; k < 5; ++k) Find<QCheckBox>(window, ("chkShukei(" + std::to_string(k) + ")").c_str())->setChecked(true);

  const double od = MedianMs(5, [&] { window.StartCommand(); });
  Require(platform.Clipboard.count(QStringLiteral("\r\n")) == dataSets + 1, "od report");
  Find<QRadioButton>(window, "optShori(0)")->setChecked(true);
  const double inOut = MedianMs(5, [&] { window.StartCommand(); });
  Require(platform.Clipboard.count(QStringLiteral("\r\n")) == dataSets + 1, "in-out report");
  const double table = MedianMs(5, [&] { window.ODTableCommand(); });
  // Per data set a heading, a line per row and a 計 line; an empty line
  // between tables.
  Require(platform.Clipboard.count(QStringLiteral("\r\n")) == dataSets * (ticked + 3) - 1, "OD table");

  std::printf("| %d × %d | %.1f | %.1f | %.1f | %.1f |\n", zones, dataSets, fill, od, inOut, table);
}

// Waits for what a command left to the event loop, then paints every
// window that is shown, as the screen would.
void Settle() {
  QApplication::processEvents();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) window->repaint();
  }
  QApplication::processEvents();
}

// With `compared`, against the data set itself: three blocks, three tabs.
// A tick with the finder open (the median of five), then a code typed into
// the finder a key at a time, the first keys finding most entries.
struct FinderTimes {
  double Tick, MedianKey, SlowestKey;
};
FinderTimes TimeTickAndKeys(const std::function<void()>& tick, ZoneFinder& finder, const QString& code) {
  FinderTimes times{};
  times.Tick = MedianMs(5, [&] {
    tick();
    Settle();
  });
  std::vector<double> keys;
  for (int k = 1; k <= code.size(); ++k) {
    keys.push_back(MedianMs(1, [&] {
      finder.SetQuery(code.left(k));
      Settle();
    }));
  }
  std::sort(keys.begin(), keys.end());
  times.MedianKey = keys[keys.size() / 2];
  times.SlowestKey = keys.back();
  return times;
}

void MeasureResultView(const QString& dir, bool compared) {
  constexpr int kZones = 3000;
  const QString path = dir + QStringLiteral("/od_%1x1.csv").arg(kZones);
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << MakeODFile({kZones, 1, true, true, false, 3});
  }
  // Each block: its title, the heading, a line per zone and 計; an empty
  // line between blocks.
  const qsizetype lines = compared ? 3 * (kZones + 3) + 2 : kZones + 2;
  BenchPlatform platform;
  platform.Path = path;
  // A window with its file read, every zone ticked on both sides and the
  // OD table made once.
  const auto ready = [&](MainWindow& window) {
    window.show();
    window.Form().ReadODFileCommand();
    Require(window.Form().Store().DataSetCount() == 1, "read");
    for (const char* name : {"lstOrigin(0)", "lstDestination(0)"}) {
      CheckListModel& list = Find<CheckList>(window, name)->Entries();
      for (int i = 0; i < list.Count(); ++i) list.SetTicked(i, true);
    }
    Find<QListWidget>(window, "lstDataSet")->selectAll();
    if (compared) window.Form().SetCompareBase(CompareBase{CompareSource::ThisFile, 0, {}, {}});
    Settle();
  };
  constexpr int kRuns = 3;
  double neverOpened = 0;
  double firstOpen = 0;
  {
    std::vector<double> f6, open;
    for (int run = 0; run < kRuns; ++run) {
      MainWindow window(platform);
      ready(window);
      f6.push_back(MedianMs(1, [&] {
        window.Form().ODTableCommand();
        Settle();
      }));
      Require(platform.Clipboard.count(QStringLiteral("\r\n")) == lines, "3000 × 3000 table");
      open.push_back(MedianMs(1, [&] {
        window.LastResultCommand();
        Settle();
      }));
      Require(window.Results() != nullptr && window.Results()->isVisible(), "view shown");
    }
    std::sort(f6.begin(), f6.end());
    std::sort(open.begin(), open.end());
    neverOpened = f6[f6.size() / 2];
    firstOpen = open[open.size() / 2];
  }
  MainWindow window(platform);
  ready(window);
  window.Form().ODTableCommand();
  window.LastResultCommand();
  Settle();
  const double withView = MedianMs(kRuns, [&] {
    window.Form().ODTableCommand();
    Settle();
  });
  Require(window.Results()->Report() == platform.Clipboard, "view refreshed");
  if (!compared) {
    std::printf("\n| 3,000 × 3,000 OD table | F6, view never opened ms | first open of the view ms | F6, view open ms |\n"
                "|---|---|---|---|\n");
  }
  std::printf("| 1 data set%s | %.0f | %.0f | %.0f |\n", compared ? ", against itself (three tabs)" : "", neverOpened,
              firstOpen, withView);
}

// Lists of 200,000 entries. The store holds at most 46,340 zones square,
// so the entries are groups: a zone-to-group table of 200,000 mesh-like
// codes, each its own group, beside a small matrix file. The group lists
// are the same check-box lists as the zone lists, and the finder searches
// both. Works on the lists through their models only, as a view does.
void MeasureLongLists(const QString& dir) {
  constexpr int kEntries = 200000;
  const QString odPath = dir + QStringLiteral("/od_small.csv");
  const QString groupPath = dir + QStringLiteral("/groups_200000.csv");
  {
    std::ofstream out(odPath.toStdString(), std::ios::binary);
    out << MakeODFile({10, 1, true, true, false, 3});
    std::ofstream groups(groupPath.toStdString(), std::ios::binary);
    groups << "地区,グループ\r\n";
    for (int i = 0; i < kEntries; ++i) {
      // 8-digit codes of 1 km meshes: 5339 4611 and on.
      const std::string code = std::to_string(53390000 + (i / 80) * 100 + i % 80);
      groups << "Z" << i << ",G" << code << "\r\n";
    }
  }
  BenchPlatform platform;
  MainWindow window(platform);
  window.show();
  platform.Path = odPath;
  window.Form().ReadODFileCommand();
  platform.Path = groupPath;
  window.Form().ReadGroupDefFileCommand();
  auto* origins = Find<QAbstractItemView>(window, "lstOrigin(1)");
  Require(origins->model()->rowCount() == kEntries, "200,000 groups");
  Settle();
  const double fill = MedianMs(3, [&] {
    window.Form().FillLists();
    Settle();
  });
  window.FindZonesCommand();
  ZoneFinder* finder = window.Finder();
  Require(finder != nullptr, "finder");
  Settle();
  // A tick in the middle of the list, and the finder catching up.
  int row = kEntries / 2;
  const FinderTimes times = TimeTickAndKeys(
      [&] { origins->model()->setData(origins->model()->index(row++, 0), Qt::Checked, Qt::CheckStateRole); }, *finder,
      QStringLiteral("g53391234"));
  std::printf("\n| 200,000 entries | FillLists ms | a tick, finder open ms | finder keystroke ms, median | slowest |\n"
              "|---|---|---|---|---|\n| groups | %.0f | %.1f | %.1f | %.1f |\n",
              fill, times.Tick, times.MedianKey, times.SlowestKey);
}

// A long table of 200,000 mesh-like zones and 2,000,000 non-zero pairs,
// read through the window's long-table entry: the zone lists of that many
// entries, the finder over them, and the three reports of 1,000 origins
// and 1,000 destinations, each beside the same report made from the same
// request without the window (the lists' snapshot, the clipboard and the
// message are the window's share), with a group file of 100 wards loaded
// beside it. A store that cannot hold the zones is said so, and the case
// is left out.
void MeasureManyZones(const QString& dir) {
  constexpr int kZones = 200000;
  constexpr int kPairs = 2000000;
  const QString path = dir + QStringLiteral("/long_200000.csv");
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "origin,destination,trips\r\n";
    const auto code = [](uint32_t i) { return std::to_string(53390000 + (i / 80) * 100 + i % 80); };
    uint64_t random = 12345;
    for (int k = 0; k < kPairs; ++k) {
      random = random * 6364136223846793005ULL + 1442695040888963407ULL;
      // Every zone an origin once, then pairs at random.
      const auto from = static_cast<uint32_t>(k < kZones ? k : (random >> 33) % kZones);
      const auto to = static_cast<uint32_t>((random >> 13) % kZones);
      out << code(from) << ',' << code(to) << ',' << 1 + (random >> 59) << "\r\n";
    }
  }
  // And a group file that puts them in 100 wards, one zone a line.
  const QString groupPath = dir + QStringLiteral("/wards_200000.csv");
  {
    std::ofstream out(groupPath.toStdString(), std::ios::binary);
    out << "地区,区\r\n";
    for (uint32_t i = 0; i < kZones; ++i) out << 53390000 + (i / 80) * 100 + i % 80 << ",区" << i % 100 << "\r\n";
  }
  BenchPlatform platform;
  platform.Path = path;
  platform.Filter = 2;
  MainWindow window(platform);
  window.show();
  FrmOD& form = window.Form();
  form.ReadODFileCommand();
  platform.Path = groupPath;
  form.ReadGroupDefFileCommand();
  Require(form.Groups().GroupCount() == 100, "100 wards");
  if (form.Store().DataSetCount() != 1) {
    std::printf("\n200,000 zones: not read (%s)\n",
                platform.Messages.isEmpty() ? "" : platform.Messages.back().left(80).toUtf8().constData());
    return;
  }
  CheckListModel& origins = Find<CheckList>(window, "lstOrigin(0)")->Entries();
  CheckListModel& dests = Find<CheckList>(window, "lstDestination(0)")->Entries();
  Require(origins.Count() == kZones, "200,000 zones");
  Settle();
  const double fill = MedianMs(3, [&] {
    form.FillLists();
    Settle();
  });

  // The reports: 1,000 origins and 1,000 destinations spread over the list.
  for (int i = 0; i < 1000; ++i) {
    origins.SetTicked(i * (kZones / 1000), true);
    dests.SetTicked(i * (kZones / 1000) + 1, true);
  }
  Find<QListWidget>(window, "lstDataSet")->selectAll();
  struct Report {
    const char* Name;
    ReportMethod Method;
    std::function<void()> Command;
  };
  const Report reports[] = {
      {"発着地間移動数", ReportMethod::OD, [&] { form.StartCommand(); }},
      {"流出入", ReportMethod::InOut, [&] {
         Find<QRadioButton>(window, "optShori(0)")->setChecked(true);
         form.StartCommand();
         Find<QRadioButton>(window, "optShori(1)")->setChecked(true);
       }},
      {"OD表", ReportMethod::ODTable, [&] { form.ODTableCommand(); }},
  };
  std::string reportRows;
  for (const Report& report : reports) {
    const double inWindow = MedianMs(5, report.Command);
    Require(!platform.Clipboard.isEmpty(), report.Name);
    if (report.Method == ReportMethod::InOut) Find<QRadioButton>(window, "optShori(0)")->setChecked(true);
    const ReportRequest request = form.SnapshotRequest(report.Method);
    if (report.Method == ReportMethod::InOut) Find<QRadioButton>(window, "optShori(1)")->setChecked(true);
    const double snapshot = MedianMs(5, [&] { (void)form.SnapshotRequest(report.Method); });
    const double alone = MedianMs(5, [&] {
      Require(MakeReport(form.Store(), form.Groups(), request, [] {}).Ok, report.Name);
    });
    char row[160];
    std::snprintf(row, sizeof row, "| %s | %.1f | %.1f | %.1f |\n", report.Name, inWindow, alone, snapshot);
    reportRows += row;
  }

  // The finder's first open folds every entry's text for the search.
  const double open = MedianMs(1, [&] {
    window.FindZonesCommand();
    Settle();
  });
  ZoneFinder* finder = window.Finder();
  Require(finder != nullptr, "finder");
  int row = kZones / 2;
  const FinderTimes times = TimeTickAndKeys([&] { origins.SetTicked(row++, true); }, *finder, QStringLiteral("53391234"));
  std::printf("\n| 200,000 entries | FillLists ms | a tick, finder open ms | finder keystroke ms, median | slowest |"
              " the finder's first open ms |\n"
              "|---|---|---|---|---|---|\n| zones | %.0f | %.1f | %.1f | %.1f | %.0f |\n",
              fill, times.Tick, times.MedianKey, times.SlowestKey, open);
  std::printf("\n| 1,000 × 1,000 of 200,000 zones | in the window ms | the report alone ms | the lists' snapshot ms |\n"
              "|---|---|---|---|\n%s", reportRows.c_str());
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  std::printf("| zones × data sets | FillLists ms | 発着地間移動数 ms | 流出入 ms | OD表 ms |\n|---|---|---|---|---|\n");
  corvane::bench::Measure(dir.path(), 3000, 10);
  corvane::bench::Measure(dir.path(), 10000, 1);
  corvane::bench::MeasureResultView(dir.path(), false);
  corvane::bench::MeasureResultView(dir.path(), true);
  corvane::bench::MeasureLongLists(dir.path());
  corvane::bench::MeasureManyZones(dir.path());
  return 0;
}
