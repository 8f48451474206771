// File choosing, document opening and message boxes, apart from the window.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "../memory_limit.h"
#include "../unprivileged.h"
#include "document_opener.h"
#include "fake_platform.h"
#include "file_choice.h"
#include "qt_platform.h"
#include "report_saving.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;
using testing::FakePlatform;

// These tests call the file-choosing, saving, opening and message-splitting functions directly,
// without the main window. A FakePlatform hands out queued dialog answers and records the dialogs,
// messages and opened paths, so each test queues its answers first and reads the records
// afterwards. The path tests share a small temporary tree made anew for each of them; Touch fills
// it with empty files, because there only existence and permissions matter. The clipboard test
// alone uses the real QtPlatform.
void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Utf8(path);
}

// Description and pattern each end with a TAB. The first row of the next test takes this same text
// and makes one dialog entry of it.
TEST(FilterText, ForOneExtension) { EXPECT_EQ(Utf8(MakeFilterText(QStringLiteral("csv"))), "csvファイル\t*.csv\t"); }

TEST(PairFilterPieces, PairsInOrderAndDropsAnUnpairedLastPiece) {
  // The text behaves as if split at each TAB and taken two pieces at a time.
  // "CSV\t*.csv\tテキスト\t*.txt\t" gives five pieces, and the empty fifth has no partner and is
  // dropped. "CSV\t*.csv\t\t" gives four, so its two empty pieces pair up as "()".
  const struct {
    const char* name;
    const char* filterText;
    QStringList entries;
  } rows[] = {
      {"the read commands' text", "csvファイル\t*.csv\t", {"csvファイル(*.csv)"}},
      {"even pieces, no final TAB", "CSV\t*.csv\tテキスト\t*.txt", {"CSV(*.csv)", "テキスト(*.txt)"}},
      {"odd pieces: the last is dropped", "CSV\t*.csv\tテキスト", {"CSV(*.csv)"}},
      {"final TAB after an even count", "CSV\t*.csv\tテキスト\t*.txt\t", {"CSV(*.csv)", "テキスト(*.txt)"}},
      {"empty pieces still pair", "CSV\t*.csv\t\t", {"CSV(*.csv)", "()"}},
      {"one piece only", "CSV", {}},
      {"empty text", "", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PairFilterPieces(QString::fromUtf8(row.filterText)), row.entries);
  }
}

// Paths under a folder whose own path holds no ".".
class ChosenPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(dir_.isValid());
    base_ = dir_.path();
    // The rows tell paths with a dot from paths without one, so a dot in the temporary folder's
    // own path would change what they test.
    ASSERT_FALSE(base_.contains(u'.')) << Utf8(base_);
    ASSERT_TRUE(QDir(base_).mkdir(QStringLiteral("folder.d")));
    // "both" exists with and without the extension, "only" just with it, and "none", used below,
    // not at all.
    for (const char* name : {"both", "both.csv", "only.csv", "folder.d/plain", "folder.d/plain.csv", "table.txt"}) {
      Touch(base_ + u'/' + QString::fromUtf8(name));
    }
  }
  QString Path(const char* name) const { return base_ + u'/' + QString::fromUtf8(name); }

  // The template is spelled out, so the folder's name does not depend on the application's name,
  // which could bring in a dot.
  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/corvane-window-XXXXXX")};
  QString base_;
};

// regression: a chosen path without "." used to get ".csv" appended blindly,
// reading a missing file or a different one.
TEST_F(ChosenPathTest, ExtensionAddedOnlyWhenTheChosenPathIsMissing) {
  const struct {
    const char* name;
    const char* chosen;
    const char* read;
  } rows[] = {
      {"the chosen file exists: read it, not its .csv twin", "both", "both"},
      {"missing without the extension, present with it", "only", "only.csv"},
      {"missing either way: left as chosen", "none", "none"},
      {"a dot in a folder name: nothing added", "folder.d/plain", "folder.d/plain"},
      {"an extension already", "table.txt", "table.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The extension is passed without its dot. For "only" the chosen path is missing and
    // "only.csv" is there, so that one comes back; "none" comes back unchanged.
    EXPECT_EQ(MendChosenPath(Path(row.chosen), QStringLiteral("csv")), Path(row.read));
  }
}

TEST_F(ChosenPathTest, ChooseFileRecordsTheChoiceOrLeavesTheLabel) {
  FakePlatform platform;
  QLabel label;
  SetFileLabel(&label, QStringLiteral("old.csv"), QStringLiteral("/data/old.csv"));
  // The answers are taken in order: the first call sees a cancelled dialog, the second a chosen
  // path.
  platform.Answers = {std::nullopt, Path("only")};
  // A cancelled dialog must leave both the shown name and the hidden path, or the label would no
  // longer match the file last chosen.
  EXPECT_FALSE(ChooseFile(platform, nullptr, &label, QStringLiteral("csv"), QStringLiteral("/data/old.csv")));
  EXPECT_EQ(label.text(), QStringLiteral("old.csv"));
  EXPECT_EQ(HiddenValue(&label), QStringLiteral("/data/old.csv"));

  EXPECT_TRUE(ChooseFile(platform, nullptr, &label, QStringLiteral("csv"), QStringLiteral("/data/old.csv")));
  EXPECT_EQ(label.text(), QStringLiteral("only"));  // the name as the dialog gave it
  // The hidden value holds the mended path, the one to read, while the shown text keeps the name
  // without its extension.
  EXPECT_EQ(HiddenValue(&label), Path("only.csv"));
  ASSERT_EQ(platform.Dialogs.size(), 2u);
  // The location passed in reaches the dialog as the place to start from.
  EXPECT_EQ(platform.Dialogs[1].InitialLocation, QStringLiteral("/data/old.csv"));
}

// The save dialog's formats, each written as the command line writes it (a
// workbook by the writer it is given), and a character Shift_JIS cannot
// hold refused with nothing written.
TEST(SaveReportText, EachFormatOfTheDialog) {
  EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString report = QString::fromUtf8("\t東京→大阪,京都\r\n平日\t12\r\n");
  const struct {
    const char* name;
    int filter;
    QString text;
    const char* fileName;  // the file chosen and saved
    QByteArray bytes;      // empty: refused
  } rows[] = {
      {"Excel workbook", 0, report, "w.xlsx", QByteArray("workbook of w.xlsx")},
      {"CSV for Excel", 1, report, "a.csv", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8(",\"東京→大阪,京都\"\r\n平日,12\r\n").toUtf8()},
      // 東京 0x938C8B9E, → 0x81A8, 大阪 0x91E58DE3, 京都 0x8B9E9373, 平日 0x95BD93FA.
      {"CSV in Shift_JIS", 2, report, "b.csv",
       QByteArray(",\"\x93\x8C\x8B\x9E\x81\xA8\x91\xE5\x8D\xE3,\x8B\x9E\x93\x73\"\r\n\x95\xBD\x93\xFA,12\r\n")},
      {"TAB-separated text", 3, report, "c.txt", QByteArray("\xEF\xBB\xBF") + report.toUtf8()},
      {"Shift_JIS refuses what it cannot hold", 2, QString::fromUtf8("𠮷野家\t1\r\n"), "d.csv", QByteArray()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform platform;
    platform.SaveAnswers.push_back(SaveChoice{dir.filePath(QString::fromUtf8(row.fileName)), row.filter});
    const auto workbook = [](const std::string& path, std::string&) {
      QFile file(QString::fromStdString(path));
      return file.open(QIODevice::WriteOnly) && file.write("workbook of " + QFileInfo(file).fileName().toUtf8()) > 0;
    };
    const bool saved = SaveReportText(platform, nullptr, row.text, dir.path(), workbook);
    ASSERT_EQ(platform.SaveDialogs.size(), 1u);
    EXPECT_EQ(platform.SaveDialogs[0].Filters,
              QStringList({QString::fromUtf8("Excel ブック (*.xlsx)"), QString::fromUtf8("CSV（Excel 用・UTF-8 BOM 付き） (*.csv)"), QString::fromUtf8("CSV（Shift_JIS） (*.csv)"),
                           QString::fromUtf8("タブ区切りテキスト (*.txt)")}));
    EXPECT_EQ(platform.SaveDialogs[0].Suffixes, QStringList({"xlsx", "csv", "csv", "txt"}));
    QFile file(dir.filePath(QString::fromUtf8(row.fileName)));
    if (row.bytes.isEmpty()) {
      EXPECT_FALSE(saved);
      EXPECT_FALSE(file.exists());
      ASSERT_EQ(platform.Messages.size(), 1u);
      EXPECT_EQ(Utf8(platform.Messages[0].Text),
                "「𠮷」(U+20BB7) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
                "「𠮷」(U+20BB7): 1 行目「𠮷野家」\r\n");
      continue;
    }
    EXPECT_TRUE(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), row.bytes);
  }
}

// Plays the user of Qt's own save dialog, one step at a time from the event
// loop: types `name`, moves the file type `filterSteps` entries down and
// presses Return; answers a question with `replace`, and cancels the dialog
// if it is still open after that. The questions asked are kept.
class SaveDialogUser {
 public:
  SaveDialogUser(QString name, int filterSteps, bool replace)
      : name_(std::move(name)), filterSteps_(filterSteps), replace_(replace) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Step(); });
    poll_.start(20);
  }
  const QStringList& Questions() const { return questions_; }

 private:
  // Each step runs after the poll has returned, since a step may open a
  // modal box whose own loop the poll must go on in.
  void Later(QObject* target, std::function<void()> step) {
    pending_ = true;
    QTimer::singleShot(0, target, [this, step = std::move(step)] {
      pending_ = false;
      step();
    });
  }
  void Step() {
    if (pending_) return;
    QWidget* top = QApplication::activeModalWidget();
    if (++polls_ > 500) {  // ten seconds: whatever is open is closed, and the test fails
      ADD_FAILURE() << "the save dialog did not end";
      if (auto* dialog = qobject_cast<QDialog*>(top)) dialog->reject();
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(top)) {
      questions_ << box->text();
      Later(box, [box, this] { box->button(replace_ ? QMessageBox::Yes : QMessageBox::No)->click(); });
    } else if (auto* dialog = qobject_cast<QFileDialog*>(top)) {
      if (typed_) {
        Later(dialog, [dialog] { dialog->reject(); });
        return;
      }
      typed_ = true;
      Later(dialog, [dialog, this] {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < filterSteps_; ++i) QTest::keyClick(types, Qt::Key_Down);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        field->setText(name_);
        QTest::keyClick(field, Qt::Key_Return);
      });
    }
  }

  QString name_;
  int filterSteps_;
  bool replace_;
  QTimer poll_;
  bool pending_ = false;
  bool typed_ = false;
  int polls_ = 0;
  QStringList questions_;
};

// Through the real dialog: a name typed without a suffix gets the suffix of
// the file type chosen before the dialog looks for a file of that name, so
// it asks before replacing one, and the file saved is the one it asked of.
TEST(SaveReportText, TheDialogAsksBeforeReplacingANameTypedWithoutSuffix) {
  EnsureApplication();
  const QString report = QStringLiteral("\tA\r\nH1\t7\r\n");
  const QByteArray old("old contents");
  const QByteArray csv = QByteArray("\xEF\xBB\xBF") + ",A\r\nH1,7\r\n";
  const QByteArray tab = QByteArray("\xEF\xBB\xBF") + report.toUtf8();
  const struct {
    const char* name;
    size_t startFormat;    // the file type the dialog starts with
    int filterSteps;       // file-type entries below that one
    bool replace;          // the answer, when asked
    const char* existing;  // the file there before
    bool asked;
    const char* savedAs;   // the file that holds the report afterwards, or nothing
    QByteArray bytes;
  } rows[] = {
      {"a CSV kept", 0, 1, false, "集計結果.csv", true, nullptr, {}},
      {"a CSV replaced", 0, 1, true, "集計結果.csv", true, "集計結果.csv", csv},
      {"a text file replaced", 0, 3, true, "集計結果.txt", true, "集計結果.txt", tab},
      {"a CSV of that name beside a new text file", 0, 3, false, "集計結果.csv", false, "集計結果.txt", tab},
      // Started at the last save's format, the dialog gives its suffix.
      {"the text format it started with", 3, 0, false, "集計結果.csv", false, "集計結果.txt", tab},
      {"one entry below the Shift_JIS CSV it started with", 2, 1, true, "集計結果.txt", true, "集計結果.txt", tab},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QString::fromUtf8(row.existing));
    {
      QFile file(existing);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    QtPlatform platform;
    SaveDialogUser user(QStringLiteral("集計結果"), row.filterSteps, row.replace);
    EXPECT_EQ(SaveReportText(platform, nullptr, report, SaveStart(dir.path(), row.startFormat)), row.savedAs != nullptr);
    ASSERT_EQ(user.Questions().size(), row.asked ? 1 : 0);
    if (row.asked) {
      EXPECT_TRUE(user.Questions()[0].contains(QString::fromUtf8(row.existing))) << Utf8(user.Questions()[0]);
    }
    QStringList expected = {QString::fromUtf8(row.existing)};
    if (row.savedAs != nullptr && !expected.contains(QString::fromUtf8(row.savedAs))) expected << QString::fromUtf8(row.savedAs);
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : expected) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), name == QString::fromUtf8(row.savedAs) ? row.bytes : old) << Utf8(name);
    }
  }
}

#ifndef CORVANE_NO_ADDRESS_LIMIT
// In a child process: saves a report larger than the memory left, then a
// small one; exits 0 when the first gave the memory warning and wrote
// nothing, and the second was saved.
[[noreturn]] void SaveUnderTightLimit(const QString& folder) {
  const QString huge = QString(24 << 20, u'a') + QStringLiteral("\r\n");
  FakePlatform platform;
  platform.SaveAnswers.push_back(SaveChoice{folder + QStringLiteral("/huge.txt"), 3});
  platform.SaveAnswers.push_back(SaveChoice{folder + QStringLiteral("/small.txt"), 3});
  if (!memory_test::LimitAddressSpace(memory_test::AddressSpaceInUse() + (uint64_t{32} << 20))) ::_exit(3);
  const bool hugeSaved = SaveReportText(platform, nullptr, huge, folder);
  const bool warned = platform.Messages.size() == 1 && Utf8(platform.Messages[0].Text) == "メモリが足りないため、保存できません。";
  const bool smallSaved = SaveReportText(platform, nullptr, QStringLiteral("a\t1\r\n"), folder);
  ::_exit(!hugeSaved && warned && !QFile::exists(folder + QStringLiteral("/huge.txt")) && smallSaved ? 0 : 1);
}
#endif

// A save that runs out of memory says so, and the next one works.
TEST(SaveReportText, RunningOutOfMemoryWarnsAndTheWindowGoesOn) {
#ifdef CORVANE_NO_ADDRESS_LIMIT
  GTEST_SKIP() << CORVANE_NO_ADDRESS_LIMIT;
#else
  EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EXIT(SaveUnderTightLimit(dir.path()), ::testing::ExitedWithCode(0), "");
#endif
}

#ifndef _WIN32
// A save onto a disk that fills up part way (a file-size limit, past which
// a write fails as on a full disk) leaves the file that was there as it
// was, with nothing beside it, and says why.
TEST(SaveReportText, AFailedWriteKeepsTheOldFile) {
  EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("結果.txt"));
  const QByteArray old = QString::fromUtf8("前の結果\r\n").toUtf8();
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  FakePlatform platform;
  platform.SaveAnswers.push_back(SaveChoice{path, 3});
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool saved = SaveReportText(platform, nullptr, QString(1000, u'a') + QStringLiteral("\r\n"), dir.path());
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(saved);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform.Messages[0].Text), "ファイルに書き込めません。\r\n" + Utf8(path) + ": ファイルが大きすぎます。\r\n");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({QString::fromUtf8("結果.txt")}));
}
#endif

TEST(LaunchFailureMessage, EveryCode) {
  // Codes with no text of their own, such as 1 and 32, share one general message. The texts for 2,
  // 3, 5 and 31 are the ones OpenDocument shows in the tests below.
  const struct {
    int code;
    const char* message;
  } rows[] = {
      {0, "メモリまたはリソースが足りません。"},
      {2, "ファイルが見つかりません。"},
      {3, "パスが見つかりません。"},
      {5, "アクセスは拒否されました。"},
      {11, "不正な形式の実行ファイルです。"},
      {27, "関連付けが不完全です。"},
      {31, "関連付けが指定されていません。"},
      {32, "ファイルを開けません。"},  // exactly 32 is a failure
      {1, "ファイルを開けません。"},   // any other code
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(Utf8(LaunchFailureMessage(row.code)), row.message);
  }
}

TEST_F(ChosenPathTest, OpenDocumentNamesTheProblem) {
  // A missing folder is told apart from a missing file: "no-folder/gone.txt" lacks both, and the
  // folder is what gets reported. In the last row the file exists, so the message comes from the
  // desktop's refusal.
  const struct {
    const char* name;
    const char* path;
    bool desktopAccepts;
    const char* message;  // nullptr: accepted, no message
  } rows[] = {
      {"an existing file", "table.txt", true, nullptr},
      {"a missing file in an existing folder", "gone.txt", true, "ファイルが見つかりません。"},
      {"a missing folder", "no-folder/gone.txt", true, "パスが見つかりません。"},
      {"no application for the type", "table.txt", false, "関連付けが指定されていません。"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform platform;
    platform.DesktopAccepts = row.desktopAccepts;
    const bool opened = OpenDocument(platform, nullptr, Path(row.path));
    // The result is true exactly when no message was shown, so a caller can tell that the user has
    // already been told.
    EXPECT_EQ(opened, row.message == nullptr);
    if (row.message) {
      ASSERT_EQ(platform.Messages.size(), 1u);
      EXPECT_EQ(platform.Messages[0].Style, MessageStyle::Error);
      EXPECT_EQ(Utf8(platform.Messages[0].Text), row.message);
    } else {
      EXPECT_TRUE(platform.Messages.empty());
      // The path is handed over once and unchanged.
      EXPECT_EQ(platform.Opened, std::vector<QString>{Path(row.path)});
    }
  }
}

TEST_F(ChosenPathTest, OpenDocumentOnAnUnreadableFile) {
#ifdef CORVANE_NO_UNPRIVILEGED_RUN
  // Where the build cannot run code as another user, the macro holds the reason, which becomes the
  // skip message.
  GTEST_SKIP() << CORVANE_NO_UNPRIVILEGED_RUN;
#else
  const QString path = Path("table.txt");
  // No one is left with read permission. That alone would not stop root, who may read regardless
  // of the permission bits, hence the unprivileged run below.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
  // The folder must let the unprivileged user reach the file.
  ASSERT_TRUE(QFile::setPermissions(base_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther));
  // The result, the messages and the paths handed to the desktop are gathered in one string, so
  // one comparison covers them all. The expected text has no "handed" part: the file must be
  // refused before the desktop is asked.
  const std::string got = unprivileged::Run([&] {
    FakePlatform platform;
    const bool opened = OpenDocument(platform, nullptr, path);
    std::string seen = opened ? "opened" : "refused";
    for (const auto& message : platform.Messages) seen += "|" + Utf8(message.Text);
    for (const QString& handed : platform.Opened) seen += "|handed " + Utf8(handed);
    return seen;
  });
  EXPECT_EQ(got, "refused|アクセスは拒否されました。");
#endif
}

TEST(SplitLongMessage, ShortTextWholeLongTextInDetails) {
  const QString shortText = QStringLiteral("「P」で縦と横の地域数が異なっています。\r\n");
  EXPECT_EQ(SplitLongMessage(shortText).Shown, shortText);
  EXPECT_TRUE(SplitLongMessage(shortText).Details.isEmpty());

  QString manyLines;
  for (int i = 0; i < 500; ++i) manyLines += QStringLiteral("「Q%1」で縦と横の地域名がずれています。\r\n").arg(i);
  const MessageParts parts = SplitLongMessage(manyLines);
  EXPECT_EQ(parts.Details, manyLines);  // nothing lost
  EXPECT_TRUE(parts.Shown.startsWith(manyLines.left(manyLines.indexOf(QStringLiteral("「Q20」")))));
  EXPECT_FALSE(parts.Shown.contains(QStringLiteral("「Q20」")));

  const QString oneLongLine(10000, u'地');
  const MessageParts longLine = SplitLongMessage(oneLongLine);
  EXPECT_EQ(longLine.Details, oneLongLine);
  EXPECT_LT(longLine.Shown.size(), 2100);

  // A long line of characters beyond the BMP (two UTF-16 units each), put
  // one unit off and on: the cut never falls between the two.
  for (const QString& lead : {QString(), QStringLiteral("a")}) {
    QString wide = lead;
    for (int i = 0; i < 3000; ++i) wide += QString::fromUtf8("𠮷");
    const MessageParts cut = SplitLongMessage(wide);
    EXPECT_EQ(cut.Details, wide);
    const QString shownLine = cut.Shown.left(cut.Shown.indexOf(u'\r'));
    ASSERT_FALSE(shownLine.isEmpty());
    EXPECT_FALSE(shownLine.back().isHighSurrogate()) << Utf8(lead);
    EXPECT_TRUE(wide.startsWith(shownLine));
  }
}

TEST(QtPlatform, ClipboardHoldsTheTextAsPlainText) {
  // The clipboard belongs to the application object, which must exist before the platform is used.
  EnsureApplication();
  QtPlatform platform;
  // The TAB and the CR LF pairs must come back as they went in, since they separate the report's
  // cells and rows.
  const QString report = QStringLiteral("\tA→B\r\nH1\t7\r\n");
  platform.SetClipboardText(report);
  EXPECT_EQ(Utf8(QGuiApplication::clipboard()->text()), Utf8(report));
}

}  // namespace
}  // namespace corvane
