// File choosing, document opening and message boxes, apart from the window.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// The save dialog's three formats, each written as the command line writes
// it, and a character Shift_JIS cannot hold refused with nothing written.
TEST(SaveReportText, EachFormatOfTheDialog) {
  EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The second cell holds a comma, so the CSV formats must quote it, and the arrow and kanji show
  // whether the encoding is right.
  const QString report = QString::fromUtf8("\t東京→大阪,京都\r\n平日\t12\r\n");
  // In both CSV formats the report's first line becomes an empty cell, a comma and the quoted
  // second cell, while the TAB-separated format keeps the text as it is. Filters 0 and 2 put the
  // three BOM bytes EF BB BF in front; filter 1 writes none.
  const struct {
    const char* name;
    int filter;
    QString text;
    const char* fileName;  // the file saved: the chosen name with the filter's suffix
    QByteArray bytes;      // empty: refused
  } rows[] = {
      {"CSV for Excel", 0, report, "a.csv", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8(",\"東京→大阪,京都\"\r\n平日,12\r\n").toUtf8()},
      // 東京 0x938C8B9E, → 0x81A8, 大阪 0x91E58DE3, 京都 0x8B9E9373, 平日 0x95BD93FA.
      {"CSV in Shift_JIS", 1, report, "b.csv",
       QByteArray(",\"\x93\x8C\x8B\x9E\x81\xA8\x91\xE5\x8D\xE3,\x8B\x9E\x93\x73\"\r\n\x95\xBD\x93\xFA,12\r\n")},
      {"TAB-separated text", 2, report, "c.txt", QByteArray("\xEF\xBB\xBF") + report.toUtf8()},
      {"Shift_JIS refuses what it cannot hold", 1, QString::fromUtf8("𠮷野家\t1\r\n"), "d.csv", QByteArray()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform platform;
    // Only the part before the dot is chosen, "a" for "a.csv", so the suffix of the file found
    // below must come from the filter.
    const QString chosen = dir.filePath(QString::fromUtf8(row.fileName).section(u'.', 0, 0));
    platform.SaveAnswers.push_back(SaveChoice{chosen, row.filter});
    const bool saved = SaveReportText(platform, nullptr, row.text, dir.path());
    ASSERT_EQ(platform.SaveDialogs.size(), 1u);
    // The order matters, because the answer names its filter by index: 0 is UTF-8 CSV, 1 is
    // Shift_JIS CSV and 2 is text.
    EXPECT_EQ(platform.SaveDialogs[0].Filters,
              QStringList({QString::fromUtf8("CSV（Excel 用・UTF-8 BOM 付き） (*.csv)"), QString::fromUtf8("CSV（Shift_JIS） (*.csv)"),
                           QString::fromUtf8("タブ区切りテキスト (*.txt)")}));
    QFile file(dir.filePath(QString::fromUtf8(row.fileName)));
    // An empty byte array marks the refused row. The rows share one folder but not a file name, so
    // a file from an earlier row cannot upset the check that nothing was written.
    if (row.bytes.isEmpty()) {
      EXPECT_FALSE(saved);
      EXPECT_FALSE(file.exists());
      ASSERT_EQ(platform.Messages.size(), 1u);
      // The character lies outside the 16-bit range and takes two QChars, D842 and DFB7. The
      // message must join them into the one code point U+20BB7.
      EXPECT_EQ(Utf8(platform.Messages[0].Text),
                "「𠮷」(U+20BB7) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n");
      continue;
    }
    EXPECT_TRUE(saved);
    // Opened without the Text flag, so line ends are not translated and the comparison covers the
    // exact bytes, CR LF included.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), row.bytes);
  }
}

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
  // A short text is shown whole, and its empty details mean there is nothing more to unfold.
  EXPECT_EQ(SplitLongMessage(shortText).Shown, shortText);
  EXPECT_TRUE(SplitLongMessage(shortText).Details.isEmpty());

  QString manyLines;
  for (int i = 0; i < 500; ++i) manyLines += QStringLiteral("「Q%1」で縦と横の地域名がずれています。\r\n").arg(i);
  const MessageParts parts = SplitLongMessage(manyLines);
  EXPECT_EQ(parts.Details, manyLines);  // nothing lost
  // Numbering starts at 0, so the text before 「Q20」 is the first twenty lines, Q0 to Q19. The
  // closing bracket in the search keeps Q200 and its like from matching.
  EXPECT_TRUE(parts.Shown.startsWith(manyLines.left(manyLines.indexOf(QStringLiteral("「Q20」")))));
  EXPECT_FALSE(parts.Shown.contains(QStringLiteral("「Q20」")));

  // One line of 10000 characters passes any limit on lines, so this checks that the shown part is
  // bounded by length as well.
  const QString oneLongLine(10000, u'地');
  const MessageParts longLine = SplitLongMessage(oneLongLine);
  EXPECT_EQ(longLine.Details, oneLongLine);
  EXPECT_LT(longLine.Shown.size(), 2100);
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
