// The main window, headless, on small fixture files: its start state, the
// state tables of both read commands, the start command's messages, both
// reports on the clipboard, the method switch and the list buttons.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "check_list.h"
#include "core/formats/long_table_reader.h"
#include "core/formats/omx_file.h"
#include "fake_platform.h"
#include "file_choice.h"
#include "frm_od.h"
#include "layout.h"
#include "shown_window.h"

// Allocations that fail on demand: once armed with a size, the next
// allocation of at least that size throws std::bad_alloc, as a large one
// does when memory has run out; smaller ones go through.
namespace {
std::atomic<size_t> failAllocationFrom{0};
}  // namespace

// GCC (the mingw build) inlines the std::free below into callers of this
// operator new and then takes the pair for a mismatch; they are one pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  const size_t from = failAllocationFrom.load();
  if (from != 0 && size >= from && failAllocationFrom.exchange(0) != 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The form that gives null rather than throwing takes the same memory, so
// that every block these deletes free came from malloc (the library's own
// temporary buffers ask for it).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;
using testing::ShownWindowTest;

QString Data(const char* name) { return QStringLiteral(CORVANE_TEST_DATA_DIR "/") + QString::fromUtf8(name); }

QStringList Texts(const CheckList* list) { return list->Entries().Texts(); }

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

std::vector<int> TickedRows(const CheckList* list) { return list->Entries().TickedRows(); }

std::vector<int> SelectedRows(const QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

// Writes `bytes` as the file `name` in `dir` and gives its path.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

class WindowTest : public ShownWindowTest<FrmOD> {
 protected:
  void SetUp() override {
    EnsureApplication();
    ApplyDefaultFont();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }

  CheckList* List(const char* name) const { return Find<CheckList>(name); }
  QListWidget* DataSets() const { return Find<QListWidget>("lstDataSet"); }
  QLabel* Label(const char* name) const { return Find<QLabel>(name); }
  bool Enabled(const char* name) const { return Find<QWidget>(name)->isEnabled(); }
  bool Shown(const char* name) const { return Find<QWidget>(name)->isVisible(); }

  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
  // Clicks on the entry's text, not on its small box.
  void ClickEntry(const char* listName, int row) {
    CheckList* list = List(listName);
    const QRect rect = list->EntryRect(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
  }
  void ReadOD(const std::optional<QString>& answer) {
    platform_.Answers.push_back(answer);
    Click("cmdReadODFile");
  }
  void ReadGroups(const std::optional<QString>& answer) {
    platform_.Answers.push_back(answer);
    Click("cmdReadGroupDefFile");
  }
  void ExpectMessages(const std::vector<std::pair<MessageStyle, QString>>& expected) {
    ASSERT_EQ(platform_.Messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(platform_.Messages[i].Style, expected[i].first) << i;
      EXPECT_EQ(Utf8(platform_.Messages[i].Text), Utf8(expected[i].second)) << i;
    }
  }
  void ForgetEvents() {
    platform_.Messages.clear();
    platform_.Events.clear();
    platform_.Dialogs.clear();
  }
};

TEST_F(WindowTest, StartState) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Corvane"));
  EXPECT_EQ(window_->objectName(), QStringLiteral("frmOD"));
  EXPECT_EQ(window_->size(), QSize(692, 577));
  EXPECT_FALSE(window_->windowIcon().isNull());
  EXPECT_FALSE(Enabled("cmdShowFile(0)"));
  EXPECT_FALSE(Enabled("cmdShowFile(1)"));
  EXPECT_TRUE(Find<QRadioButton>("optShori(1)")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("optShori(0)")->isChecked());
  EXPECT_TRUE(Shown("framShori(1)"));
  EXPECT_TRUE(Shown("framOD_Val"));
  EXPECT_FALSE(Shown("framShori(0)"));
  EXPECT_TRUE(Find<QCheckBox>("chkDataSetNameOut")->isChecked());
  const std::vector<std::pair<const char*, bool>> boxes = {
      {"chkOD_Val(0)", true},  {"chkOD_Val(1)", false}, {"chkOD_Val(2)", false}, {"chkShukei(0)", false},
      {"chkShukei(1)", false}, {"chkShukei(2)", false}, {"chkShukei(3)", false}, {"chkShukei(4)", false}};
  for (const auto& [name, ticked] : boxes) EXPECT_EQ(Find<QCheckBox>(name)->isChecked(), ticked) << name;
  for (const char* name : {"lstDataSet", "lstOrigin(0)", "lstOrigin(1)", "lstDestination(0)", "lstDestination(1)"}) {
    EXPECT_EQ(Find<QAbstractItemView>(name)->model()->rowCount(), 0) << name;
  }
  EXPECT_EQ(DataSets()->selectionMode(), QAbstractItemView::ExtendedSelection);
  for (const char* name : {"lblODFileName", "lblGroupDefFileName"}) {
    EXPECT_TRUE(Label(name)->text().isEmpty()) << name;
    EXPECT_TRUE(HiddenValue(Label(name)).isEmpty()) << name;
  }
}

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
  std::vector<std::pair<int, QWidget*>> byTab;
  for (const ControlLayout& control : kControls) {
    SCOPED_TRACE(control.Name);
    QWidget* widget = Find<QWidget>(control.Name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromUtf8(control.Inside ? control.Inside : "frmOD"));
    EXPECT_EQ(widget->geometry(), QRect(control.Left / 15, control.Top / 15, control.Width / 15, control.Height / 15));
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) caption = frame->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
    EXPECT_EQ(Utf8(caption), control.Caption);
    const double points = control.Font == FontKind::Default ? 9.0 : 11.25;
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), points);
    EXPECT_EQ(widget->font().bold(), control.Font == FontKind::LargeBold);
    if (widget->focusPolicy() & Qt::TabFocus) byTab.emplace_back(control.Tab, widget);
  }
  std::sort(byTab.begin(), byTab.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Walking the focus chain meets the focusable controls in their tab order;
  // the chain also holds the inner parts of compound widgets, which are skipped.
  std::vector<QWidget*> expected;
  for (const auto& entry : byTab) expected.push_back(entry.second);
  std::vector<QWidget*> walked;
  QWidget* current = expected.front();
  do {
    if (std::find(expected.begin(), expected.end(), current) != expected.end()) walked.push_back(current);
    current = current->nextInFocusChain();
  } while (current != expected.front() && walked.size() <= expected.size());
  std::vector<std::string> walkedNames;
  std::vector<std::string> expectedNames;
  for (QWidget* w : walked) walkedNames.push_back(Utf8(w->objectName()));
  for (QWidget* w : expected) expectedNames.push_back(Utf8(w->objectName()));
  EXPECT_EQ(walkedNames, expectedNames);
}

// The OD file row through a successful read, a cancelled choice and a read
// whose checks fail, with the dialog's starting location at each step.
TEST_F(WindowTest, ODReadCommandStates) {
  ReadOD(Data("window_od.csv"));
  EXPECT_TRUE(platform_.Messages.empty());
  EXPECT_EQ(Label("lblODFileName")->text(), QStringLiteral("window_od.csv"));
  EXPECT_EQ(HiddenValue(Label("lblODFileName")), Data("window_od.csv"));
  EXPECT_TRUE(Enabled("cmdShowFile(0)"));
  EXPECT_EQ(Texts(DataSets()), (QStringList{"H1", "H2"}));
  EXPECT_EQ(Texts(List("lstOrigin(0)")), (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(Texts(List("lstDestination(0)")), (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(window_->Store().DataSetCount(), 2);

  // A cancelled choice changes nothing: the file, its lists, the chosen
  // data sets and the ticks all stay, and the report runs as before.
  DataSets()->item(1)->setSelected(true);
  ClickEntry("lstOrigin(0)", 0);
  ClickEntry("lstDestination(0)", 2);
  ReadOD(std::nullopt);
  EXPECT_EQ(Label("lblODFileName")->text(), QStringLiteral("window_od.csv"));
  EXPECT_EQ(HiddenValue(Label("lblODFileName")), Data("window_od.csv"));
  EXPECT_TRUE(Enabled("cmdShowFile(0)"));
  EXPECT_EQ(Texts(DataSets()), (QStringList{"H1", "H2"}));
  EXPECT_EQ(SelectedRows(DataSets()), std::vector<int>{1});
  EXPECT_EQ(TickedRows(List("lstOrigin(0)")), std::vector<int>{0});
  EXPECT_EQ(TickedRows(List("lstDestination(0)")), std::vector<int>{2});
  EXPECT_EQ(window_->Store().DataSetCount(), 2);
  EXPECT_TRUE(platform_.Messages.empty());
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Plain, QStringLiteral("クリップボードに出力しました。")}});
  ForgetEvents();

  ReadOD(Data("window_od_bad.csv"));
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("「P」で縦と横の地域数が異なっています。\r\n")}});
  EXPECT_FALSE(platform_.Messages[0].WhileBusy);
  EXPECT_EQ(platform_.Events, (std::vector<QString>{"busy", "restore", "message"}));
  EXPECT_TRUE(Label("lblODFileName")->text().isEmpty());
  EXPECT_TRUE(HiddenValue(Label("lblODFileName")).isEmpty());
  EXPECT_FALSE(Enabled("cmdShowFile(0)"));
  EXPECT_EQ(DataSets()->count(), 0);
  ASSERT_EQ(window_->Store().DataSetCount(), 2);
  EXPECT_EQ(window_->Store().DataSets[0].Name, "P");  // the new file as read
  ForgetEvents();
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("OD行列ファイルを選択してください。")}});

  ReadOD(std::nullopt);
  ASSERT_EQ(platform_.Dialogs.size(), 1u);
  EXPECT_EQ(platform_.Dialogs[0].InitialLocation, QStringLiteral(CORVANE_TEST_DATA_DIR));  // the label was emptied
}

// A file whose folder and name are Japanese reaches the reader whole, on
// every system: the window hands the core its paths in UTF-8.
TEST_F(WindowTest, ReadsAFileInAJapaneseFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("調査データ")));
  const QString path = dir.filePath(QStringLiteral("調査データ/平日の表.csv"));
  ASSERT_TRUE(QFile::copy(Data("window_od.csv"), path));
  ReadOD(path);
  EXPECT_TRUE(platform_.Messages.empty());
  EXPECT_EQ(Utf8(Label("lblODFileName")->text()), "平日の表.csv");
  EXPECT_EQ(Texts(List("lstOrigin(0)")), (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(window_->Store().DataSetCount(), 2);
}

// With nothing chosen in this run or an earlier one the dialog starts in the
// documents folder; then at the previous file of its row, else in the
// folder of the last file of either row.
TEST_F(WindowTest, DialogStartsAtDocumentsThenAtPreviousFileOrLastFolder) {
  ReadOD(std::nullopt);
  ReadOD(Data("window_od.csv"));
  ReadOD(std::nullopt);
  ReadGroups(Data("window_groups.csv"));
  ReadGroups(std::nullopt);
  ASSERT_EQ(platform_.Dialogs.size(), 5u);
  const QString starts[] = {platform_.DocumentsDir, platform_.DocumentsDir, Data("window_od.csv"),
                            QStringLiteral(CORVANE_TEST_DATA_DIR), Data("window_groups.csv")};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(platform_.Dialogs[i].InitialLocation, starts[i]) << i;
    EXPECT_EQ(Utf8(platform_.Dialogs[i].Title), "ファイル読み込み");
    // The OD file row also offers OMX files and long tables; both offer every file last.
    const QStringList filters = i < 3 ? QStringList{QStringLiteral("csvファイル(*.csv)"), QStringLiteral("OMX ファイル (*.omx)"),
                                                    QStringLiteral("縦持ち OD 表 (*.csv *.txt *.tsv)"),
                                                    QStringLiteral("すべてのファイル (*)")}
                                      : QStringList{QStringLiteral("csvファイル(*.csv)"), QStringLiteral("すべてのファイル (*)")};
    EXPECT_EQ(platform_.Dialogs[i].Filters, filters);
  }
}

// The OD file row reads the shape the dialog's filter names; a matrix read
// of what looks like a long table offers to read it as one, and once taken
// the row reads that file so.
TEST_F(WindowTest, ODFileRowReadsLongTablesAndOmxFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = dir.filePath(QStringLiteral("trips.csv"));
  {
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("origin,destination,am,pm\r\n01,02,5,1\r\n02,01,3,0\r\n01,01,9,4\r\n");
  }
  const QString omx = dir.filePath(QStringLiteral("trips.omx"));
  ODStore fromTable;
  ASSERT_TRUE(ReadLongTableFile(table.toStdString(), fromTable, LongLayout::Auto).Ok());
  const std::vector<QString> dataSets = {QStringLiteral("am"), QStringLiteral("pm")};
  auto listed = [&] {
    std::vector<QString> names;
    for (int i = 0; i < DataSets()->count(); ++i) names.push_back(DataSets()->item(i)->text());
    return names;
  };

  // The long-table entry of the dialog.
  platform_.FilterAnswer = 2;
  ReadOD(table);
  EXPECT_TRUE(platform_.Messages.empty());
  EXPECT_EQ(listed(), dataSets);
  // The OMX entry (in a build with HDF5).
  if (OmxAvailable()) {
    std::string message;
    ASSERT_TRUE(WriteOmxFile(omx.toStdString(), fromTable, message)) << message;
    platform_.FilterAnswer = 1;
    ReadOD(omx);
    EXPECT_TRUE(platform_.Messages.empty());
    EXPECT_EQ(listed(), dataSets);
    EXPECT_EQ(window_->Store().Flows, fromTable.Flows);
  }

  // The csv entry: the read fails, the box offers the long table; declined,
  // the file is forgotten.
  platform_.FilterAnswer = 0;
  ReadOD(table);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_EQ(Utf8(platform_.Messages[0].Action), "縦持ちの表として読み込む");
  // What to fix goes in the details area, as for every failed read.
  EXPECT_EQ(Utf8(platform_.Messages[0].Text).find("縦持ち（発地,着地,値）の表のようです。"), std::string::npos);
  EXPECT_NE(Utf8(platform_.Messages[0].Details).find("縦持ち（発地,着地,値）の表のようです。"), std::string::npos);
  EXPECT_TRUE(HiddenValue(Label("lblODFileName")).isEmpty());
  // Taken, the file is read as a long table, and so again from that row.
  platform_.Messages.clear();
  platform_.TakeAction = true;
  ReadOD(table);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(listed(), dataSets);
  EXPECT_EQ(HiddenValue(Label("lblODFileName")), table);
  platform_.TakeAction = false;
  window_->ReadODFileAt(table);
  EXPECT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(listed(), dataSets);
}

// The long-table entry chosen for a matrix file: asked first, nothing read;
// declined, the file is forgotten; taken, it is read as a matrix file.
TEST_F(WindowTest, LongTableEntryAsksBeforeReadingAMatrixFile) {
  platform_.FilterAnswer = 2;
  ReadOD(Data("window_od.csv"));
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_EQ(Utf8(platform_.Messages[0].Action), "OD行列ファイルとして読み込む");
  EXPECT_TRUE(Utf8(platform_.Messages[0].Text).starts_with("このファイルは縦持ちの表ではなく、OD行列ファイルのようです"))
      << Utf8(platform_.Messages[0].Text);
  EXPECT_TRUE(HiddenValue(Label("lblODFileName")).isEmpty());
  EXPECT_EQ(DataSets()->count(), 0);

  platform_.Messages.clear();
  platform_.TakeAction = true;
  ReadOD(Data("window_od.csv"));
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(HiddenValue(Label("lblODFileName")), Data("window_od.csv"));
  EXPECT_EQ(Texts(List("lstOrigin(0)")), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(WindowTest, GroupReadCommandStates) {
  ReadGroups(Data("window_groups.csv"));
  EXPECT_TRUE(platform_.Messages.empty());
  EXPECT_EQ(Label("lblGroupDefFileName")->text(), QStringLiteral("window_groups.csv"));
  EXPECT_EQ(HiddenValue(Label("lblGroupDefFileName")), Data("window_groups.csv"));
  EXPECT_TRUE(Enabled("cmdShowFile(1)"));
  EXPECT_EQ(Texts(List("lstOrigin(1)")), (QStringList{"北部", "南部"}));
  EXPECT_EQ(Texts(List("lstDestination(1)")), (QStringList{"北部", "南部"}));
  // Only groups so far: the data-set and zone lists stay empty.
  EXPECT_EQ(DataSets()->count(), 0);
  EXPECT_EQ(List("lstOrigin(0)")->Entries().Count(), 0);

  ClickEntry("lstOrigin(1)", 1);
  ClickEntry("lstDestination(1)", 0);
  ReadGroups(std::nullopt);  // cancelled: nothing changes
  EXPECT_TRUE(Enabled("cmdShowFile(1)"));
  EXPECT_EQ(Label("lblGroupDefFileName")->text(), QStringLiteral("window_groups.csv"));
  EXPECT_EQ(Texts(List("lstOrigin(1)")), (QStringList{"北部", "南部"}));
  EXPECT_EQ(TickedRows(List("lstOrigin(1)")), std::vector<int>{1});
  EXPECT_EQ(TickedRows(List("lstDestination(1)")), std::vector<int>{0});
  EXPECT_EQ(window_->Groups().GroupCount(), 2);

  // A chosen file that has gone by the time it is read: the reason is shown
  // and the row forgets the file.
  const QString gone = Data("window_no_such_file.csv");
  ReadGroups(gone);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_TRUE(platform_.Messages[0].Text.startsWith(QStringLiteral("ファイルを開けません。"))) << Utf8(platform_.Messages[0].Text);
  EXPECT_TRUE(platform_.Messages[0].Text.contains(gone));
  EXPECT_FALSE(platform_.Messages[0].WhileBusy);
  EXPECT_TRUE(HiddenValue(Label("lblGroupDefFileName")).isEmpty());
  EXPECT_FALSE(Enabled("cmdShowFile(1)"));
}

TEST_F(WindowTest, FalseODReadThenGroupReadRefillsFromUncheckedData) {
  ReadOD(Data("window_od_bad.csv"));
  ASSERT_EQ(platform_.Messages.size(), 1u);
  ForgetEvents();
  ReadGroups(Data("window_groups.csv"));
  EXPECT_TRUE(platform_.Messages.empty());
  EXPECT_EQ(Texts(DataSets()), (QStringList{"P", "Q"}));
  EXPECT_EQ(Texts(List("lstOrigin(0)")), (QStringList{"Z1", "Z2", "Z3"}));
  EXPECT_EQ(Texts(List("lstOrigin(1)")), (QStringList{"北部", "南部"}));
  Click("cmd_lstDataSetAll(0)");
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("OD行列ファイルを選択してください。")}});
}

TEST_F(WindowTest, StartCommandMessages) {
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("OD行列ファイルを選択してください。")}});
  ForgetEvents();

  ReadOD(Data("window_od.csv"));
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("処理データセットを選択してください。")}});
  ForgetEvents();

  // The report's own warning comes while the busy pointer is up, and there
  // is no success note and no clipboard text.
  Click("cmd_lstDataSetAll(0)");
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("発地・着地を指定してください。")}});
  EXPECT_TRUE(platform_.Messages[0].WhileBusy);
  EXPECT_EQ(platform_.Events, (std::vector<QString>{"busy", "message", "restore"}));
  ForgetEvents();

  ClickEntry("lstOrigin(0)", 0);
  ClickEntry("lstDestination(0)", 1);
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Plain, QStringLiteral("クリップボードに出力しました。")}});
  EXPECT_FALSE(platform_.Messages[0].WhileBusy);
  EXPECT_EQ(platform_.Events, (std::vector<QString>{"busy", "clipboard", "restore", "message"}));
}

// A report too large for the memory left: the memory warning while the busy
// pointer is up, the pointer restored, nothing on the clipboard, and the next
// report goes through.
TEST_F(WindowTest, ReportThatRunsOutOfMemoryLeavesTheWindowUsable) {
  ReadOD(Data("window_od.csv"));
  Click("cmd_lstDataSetAll(0)");
  ClickEntry("lstOrigin(0)", 0);
  ClickEntry("lstDestination(0)", 1);
  ForgetEvents();
  platform_.ClipboardOutOfMemory = true;
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Warning, QStringLiteral("メモリが足りないため、集計できません。")}});
  EXPECT_TRUE(platform_.Messages[0].WhileBusy);
  EXPECT_EQ(platform_.Events, (std::vector<QString>{"busy", "message", "restore"}));
  EXPECT_EQ(platform_.BusyDepth, 0);
  EXPECT_TRUE(platform_.Clipboard.isEmpty());
  ForgetEvents();

  platform_.ClipboardOutOfMemory = false;
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Plain, QStringLiteral("クリップボードに出力しました。")}});
  EXPECT_EQ(Utf8(platform_.Clipboard), "\tA→B\r\nH1\t5\r\nH2\t4\r\n");
}

// An accepted read whose lists run out of memory: the message, the file
// just read forgotten (and its store emptied) while the other file stays
// and fills its lists, and the next read goes through.
TEST_F(WindowTest, ListsThatRunOutOfMemoryForgetTheFileJustRead) {
  QTemporaryDir dir;
  // 2,000 zones or groups: their names' array alone is 64 kB.
  QByteArray zones = "A", groups = "地区";
  for (int i = 0; i < 2000; ++i) {
    zones += ",Z" + QByteArray::number(i);
    groups += ",G" + QByteArray::number(i);
  }
  zones += "\r\nZ0,1\r\n";
  for (int i = 1; i < 2000; ++i) zones += "Z" + QByteArray::number(i) + "\r\n";
  groups += "\r\nA,1\r\n";
  auto write = [&](const char* name, const QByteArray& bytes) { return WriteFile(dir, name, bytes); };
  const QString manyZones = write("zones.csv", zones), manyGroups = write("groups.csv", groups);
  const struct Case {
    const char* name;
    QString before;    // an OD file read first, when given
    bool odFails;      // the OD file's lists fail, else the group file's
    QString failing;
    QStringList zonesAfter, groupsAfter;
  } cases[] = {
      {"the OD file's lists", QString(), true, manyZones, {}, {}},
      {"the group file's lists, with an OD file read", Data("window_od.csv"), false, manyGroups,
       {"A", "B", "C", "D"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_ = std::make_unique<FrmOD>(platform_);
    if (!c.before.isEmpty()) ReadOD(c.before);
    ForgetEvents();
    platform_.AfterWork = [] { failAllocationFrom = 32 * 1024; };
    if (c.odFails) {
      ReadOD(c.failing);
    } else {
      ReadGroups(c.failing);
    }
    platform_.AfterWork = nullptr;
    failAllocationFrom = 0;
    ExpectMessages({{MessageStyle::Warning, QStringLiteral("メモリが足りないため、一覧を表示できません。")}});
    EXPECT_FALSE(platform_.Messages[0].WhileBusy);
    EXPECT_EQ(platform_.BusyDepth, 0);
    EXPECT_TRUE(HiddenValue(Label(c.odFails ? "lblODFileName" : "lblGroupDefFileName")).isEmpty());
    EXPECT_FALSE(Enabled(c.odFails ? "cmdShowFile(0)" : "cmdShowFile(1)"));
    EXPECT_EQ(c.odFails ? window_->Store().DataSetCount() : window_->Groups().GroupCount(), 0);
    EXPECT_EQ(Texts(List("lstOrigin(0)")), c.zonesAfter);
    EXPECT_EQ(Texts(List("lstOrigin(1)")), c.groupsAfter);
    EXPECT_FALSE(window_->IsReading());
    ForgetEvents();
    ReadGroups(Data("window_groups.csv"));
    EXPECT_TRUE(platform_.Messages.empty());
    EXPECT_EQ(Texts(List("lstOrigin(1)")), (QStringList{"北部", "南部"}));
  }
}

// What a read throws on its thread comes back to the window, which shows
// it and forgets the file, emptying what the read filled.
TEST_F(WindowTest, ReadThatThrowsIsShownAndForgotten) {
  const struct Case {
    const char* name;
    std::function<void()> fault;
    QString message;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("メモリが足りないため、ファイルを読み込めません。\r\n")},
      {"any other exception", [] { throw std::runtime_error("broken"); },
       QStringLiteral("予期しないエラーのため、ファイルを読み込めません。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOD(Data("window_od.csv"));
    ForgetEvents();
    platform_.AfterWork = c.fault;
    ReadOD(Data("window_od.csv"));
    platform_.AfterWork = nullptr;
    ExpectMessages({{MessageStyle::Warning, c.message}});
    EXPECT_EQ(platform_.BusyDepth, 0);
    EXPECT_FALSE(window_->IsReading());
    EXPECT_TRUE(HiddenValue(Label("lblODFileName")).isEmpty());
    EXPECT_EQ(window_->Store().DataSetCount(), 0);
    ForgetEvents();
    ReadOD(Data("window_od.csv"));
    EXPECT_TRUE(platform_.Messages.empty());
    EXPECT_EQ(Texts(DataSets()), (QStringList{"H1", "H2"}));
  }
}

TEST_F(WindowTest, ODTotalsReportReachesClipboard) {
  ReadOD(Data("window_od.csv"));
  Click("cmd_lstDataSetAll(0)");
  ClickEntry("lstOrigin(0)", 0);       // A
  ClickEntry("lstDestination(0)", 1);  // B
  ClickEntry("lstDestination(0)", 2);  // C
  Click("chkOD_Val(1)");
  Click("chkOD_Val(2)");
  Click("cmdStart");
  EXPECT_EQ(Utf8(platform_.Clipboard),
            "\tA→B:C\tB:C→A\t純移動：A→B:C\r\n"
            "H1\t7\t4\t-3\r\n"
            "H2\t9\t8\t-1\r\n");
}

TEST_F(WindowTest, InOutReportReachesClipboard) {
  ReadOD(Data("window_od.csv"));
  ReadGroups(Data("window_groups.csv"));
  ClickEntry("lstDestination(0)", 2);  // destinations do not count in this method
  Click("optShori(0)");
  QTest::mouseClick(DataSets()->viewport(), Qt::LeftButton, {},
                    DataSets()->visualItemRect(DataSets()->item(1)).center());  // H2 only
  ClickEntry("lstOrigin(1)", 0);  // 北部: A and B
  for (const char* box : {"chkShukei(0)", "chkShukei(1)", "chkShukei(2)", "chkShukei(3)", "chkShukei(4)"}) Click(box);
  Click("cmdStart");
  ExpectMessages({{MessageStyle::Plain, QStringLiteral("クリップボードに出力しました。")}});
  EXPECT_EQ(Utf8(platform_.Clipboard),
            "北部\t流入数\t流出数\t純移動数（流入－流出）\t自地区内移動数\t選択地域内移動数\r\n"
            "H2\t3\t8\t-5\t30\t10\r\n");
}

TEST_F(WindowTest, MethodSwitchKeepsHiddenTicksAndReadReturnsToMethodOne) {
  ReadOD(Data("window_od.csv"));
  ClickEntry("lstDestination(0)", 1);
  Click("chkOD_Val(2)");
  Click("optShori(0)");
  EXPECT_TRUE(Shown("framShori(0)"));
  EXPECT_FALSE(Shown("framShori(1)"));
  EXPECT_FALSE(Shown("framOD_Val"));
  EXPECT_TRUE(Shown("Frame3"));
  Click("chkShukei(3)");
  Click("optShori(1)");
  EXPECT_TRUE(Shown("framShori(1)"));
  EXPECT_TRUE(Shown("framOD_Val"));
  EXPECT_FALSE(Shown("framShori(0)"));
  EXPECT_EQ(TickedRows(List("lstDestination(0)")), std::vector<int>{1});
  EXPECT_TRUE(Find<QCheckBox>("chkOD_Val(2)")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("chkShukei(3)")->isChecked());

  // A successful read of either file: method 1 again, nothing selected in
  // any list, the value boxes as the user left them.
  Click("optShori(0)");
  Click("cmd_lstDataSetAll(0)");
  ClickEntry("lstOrigin(0)", 0);
  ReadGroups(Data("window_groups.csv"));
  EXPECT_TRUE(Find<QRadioButton>("optShori(1)")->isChecked());
  EXPECT_TRUE(Shown("framShori(1)"));
  EXPECT_FALSE(Shown("framShori(0)"));
  for (const char* name : {"lstOrigin(0)", "lstOrigin(1)", "lstDestination(0)", "lstDestination(1)"}) {
    EXPECT_TRUE(TickedRows(List(name)).empty()) << name;
  }
  EXPECT_TRUE(SelectedRows(DataSets()).empty());
  EXPECT_EQ(DataSets()->count(), 2);
  EXPECT_TRUE(Find<QCheckBox>("chkShukei(3)")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("chkOD_Val(2)")->isChecked());
}

TEST_F(WindowTest, DataSetAndClearButtons) {
  Click("cmd_lstDataSetAll(0)");  // on an empty list: nothing happens
  EXPECT_EQ(DataSets()->count(), 0);
  ReadOD(Data("window_od.csv"));
  ReadGroups(Data("window_groups.csv"));
  Click("cmd_lstDataSetAll(0)");
  EXPECT_EQ(SelectedRows(DataSets()), (std::vector<int>{0, 1}));
  Click("cmd_lstDataSetAll(1)");
  EXPECT_TRUE(SelectedRows(DataSets()).empty());

  const char* lists[] = {"lstOrigin(0)", "lstOrigin(1)", "lstDestination(0)", "lstDestination(1)"};
  for (int cleared = 0; cleared < 4; ++cleared) {
    SCOPED_TRACE(cleared);
    for (const char* name : lists) {
      for (int row = 0; row < 2; ++row) {
        if (!List(name)->Entries().Ticked(row)) ClickEntry(name, row);
      }
    }
    Click(("cmdClear(" + std::to_string(cleared) + ")").c_str());
    for (int i = 0; i < 4; ++i) {
      const std::vector<int> expected = i == cleared ? std::vector<int>{} : std::vector<int>{0, 1};
      EXPECT_EQ(TickedRows(List(lists[i])), expected) << lists[i];
    }
  }
}

TEST_F(WindowTest, AClickOnBoxOrTextTogglesTheTickOnce) {
  ReadOD(Data("window_od.csv"));
  CheckList* list = List("lstOrigin(0)");
  const QRect rect = list->EntryRect(1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));  // the box
  EXPECT_EQ(TickedRows(list), std::vector<int>{1});
  ClickEntry("lstOrigin(0)", 1);  // the text
  EXPECT_TRUE(TickedRows(list).empty());
}

TEST_F(WindowTest, ShowFileHelpAndEnd) {
  platform_.ProgramDir = QStringLiteral(CORVANE_TEST_DATA_DIR);
  Click("cmdHelp");  // no help document in that folder
  ExpectMessages({{MessageStyle::Error, QStringLiteral("ファイルが見つかりません。")}});
  EXPECT_TRUE(platform_.Opened.empty());
  ForgetEvents();

  ReadOD(Data("window_od.csv"));
  ReadGroups(Data("window_groups.csv"));
  Click("cmdShowFile(0)");
  Click("cmdShowFile(1)");
  EXPECT_EQ(platform_.Opened, (std::vector<QString>{Data("window_od.csv"), Data("window_groups.csv")}));
  EXPECT_TRUE(platform_.Messages.empty());

  QTemporaryDir programDir;
  ASSERT_TRUE(programDir.isValid());
  const QString help = programDir.path() + QStringLiteral("/Corvaneの解説.txt");
  QFile(help).open(QIODevice::WriteOnly);
  platform_.ProgramDir = programDir.path();
  Click("cmdHelp");
  EXPECT_EQ(platform_.Opened.back(), help);
  EXPECT_TRUE(platform_.Messages.empty());

  Click("cmdEnd");
  EXPECT_FALSE(window_->isVisible());
}

// The box after a read is there only when the read has something to say,
// in the plain style, with every notice in its details.
TEST_F(WindowTest, NoticeBoxOnlyWhenAReadHasNotices) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& bytes) { return WriteFile(dir, name, bytes); };
  QByteArray twelveEmpty;
  for (int i = 0; i < 12; ++i) twelveEmpty += "T" + QByteArray::number(i) + "\r\n\r\n";
  const QString textCell = QString::fromUtf8("「A」: 数値でないセル 1 個を 0 として読みました（「Z1」の行・「Z2」の列「abc」）");
  const QString missing = QString::fromUtf8("グループ「北部」の「E」は OD行列ファイルのどのデータセットにもありません");
  const QString head = QString::fromUtf8("読み込みました。確認してほしい点があります。\r\n\r\n");
  const struct Case {
    const char* name;
    QString od, groups;  // groups: read after the OD file when given
    QString text, details;  // of the one box; none when text is empty
  } cases[] = {
      {"a clean file: nothing", Data("window_od.csv"), QString(), QString(), QString()},
      {"a text cell", write("text.csv", "A,Z1,Z2\r\nZ1,0,abc\r\nZ2,1,0\r\n"), QString(), head + textCell + "\r\n",
       textCell + "\r\n"},
      {"a group member that no data set has, after the group read", Data("window_od.csv"),
       write("groups.csv", "地区,北部\r\nA,1\r\nE,1\r\n"), head + missing + "\r\n", missing + "\r\n"},
  };
  // Twelve notices: the first ten, then the rest counted; all twelve in
  // the details.
  ReadOD(write("titles.csv", twelveEmpty));
  ASSERT_EQ(platform_.Messages.size(), 1u);
  const QString& text = platform_.Messages[0].Text;
  EXPECT_TRUE(text.contains(QString::fromUtf8("「T9」"))) << Utf8(text);
  EXPECT_FALSE(text.contains(QString::fromUtf8("「T10」"))) << Utf8(text);
  EXPECT_TRUE(text.endsWith(QString::fromUtf8("\r\nほか 2 件\r\n"))) << Utf8(text);
  EXPECT_EQ(platform_.Messages[0].Details.count(QStringLiteral("\r\n")), 12);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetEvents();
    ReadOD(c.od);
    if (!c.groups.isEmpty()) {
      EXPECT_TRUE(platform_.Messages.empty());
      ReadGroups(c.groups);
    }
    if (c.text.isEmpty()) {
      EXPECT_TRUE(platform_.Messages.empty());
      continue;
    }
    ASSERT_EQ(platform_.Messages.size(), 1u);
    EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Plain);
    EXPECT_EQ(Utf8(platform_.Messages[0].Text), Utf8(c.text));
    EXPECT_EQ(Utf8(platform_.Messages[0].Details), Utf8(c.details));
    EXPECT_FALSE(platform_.Messages[0].WhileBusy);
    EXPECT_TRUE(Enabled("cmdShowFile(0)"));  // the read went through
  }
  // A failed read: the message as it stands, what to fix in the details.
  ForgetEvents();
  ReadOD(Data("window_od_bad.csv"));
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), Utf8(QString::fromUtf8("「P」で縦と横の地域数が異なっています。\r\n")));
  EXPECT_TRUE(platform_.Messages[0].Details.startsWith(QString::fromUtf8("「P」: 縦 "))) << Utf8(platform_.Messages[0].Details);

  // With a group file loaded, a small OD file: its own notice first, then
  // the members each group lacks, one line per group.
  ForgetEvents();
  ReadGroups(write("many.csv", "地区,北部,南部\r\nA,1,\r\n東町,1,\r\n西町,1,\r\n南町,1,\r\n北町,1,\r\nB,,1\r\n中町,,1\r\n"));
  EXPECT_TRUE(platform_.Messages.empty());
  ReadOD(write("small.csv", "D,A,B\r\nA,0,abc\r\nB,1,0\r\n"));
  ASSERT_EQ(platform_.Messages.size(), 1u);
  const QString lines = QString::fromUtf8(
      "「D」: 数値でないセル 1 個を 0 として読みました（「A」の行・「B」の列「abc」）\r\n"
      "グループ「北部」の 4 地区が OD 行列ファイルにありません（「東町」「西町」「南町」ほか）\r\n"
      "グループ「南部」の「中町」は OD行列ファイルのどのデータセットにもありません\r\n");
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), Utf8(head + lines));
  EXPECT_EQ(Utf8(platform_.Messages[0].Details), Utf8(lines));
}

// What a report's record says of the two files follows every read and the
// group file's closing: a member the OD file lacks is noted while it lacks it.
TEST_F(WindowTest, RecordOfTheFilesFollowsEveryRead) {
  QTemporaryDir dir;
  const QString lacking = WriteFile(dir, "groups.csv", "地区,北部\r\nA,1\r\nE,1\r\n");
  const auto notesE = [this] {
    for (const std::string& line : window_->CurrentWorkbookRecord().NoticeLines) {
      if (line.find("「E」") != std::string::npos) return true;
    }
    return false;
  };
  const struct {
    const char* name;
    std::function<void()> step;
    bool notesE;
  } steps[] = {
      {"an OD file without E, then groups with E", [&] {
         ReadOD(Data("window_od.csv"));
         ReadGroups(lacking);
       }, true},
      {"other groups", [&] { ReadGroups(Data("window_groups.csv")); }, false},
      {"the groups with E again", [&] { ReadGroups(lacking); }, true},
      {"the group file closed", [&] { window_->CloseGroupDefFileCommand(); }, false},
      {"and read again", [&] { ReadGroups(lacking); }, true},
      {"an OD file with E", [&] { ReadOD(WriteFile(dir, "withE.csv", "D,A,E\r\nA,0,1\r\nE,1,0\r\n")); }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.step();
    EXPECT_EQ(notesE(), s.notesE);
  }
}

}  // namespace
}  // namespace corvane
