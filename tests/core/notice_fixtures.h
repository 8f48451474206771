// One small file per notice kind and per hint of a rejected read, with
// what the reader says of it: the core test reads them from memory, the
// command-line test runs check on them as files.
#pragma once

#include <string>
#include <vector>

namespace corvane::fixtures {

using Lines = std::vector<std::string>;

// One accepted read and the notices it must give. EachKindOnItsFixture loads od from memory, adds
// what the group file's own read and CheckGroupZones report when there is one, and compares the
// whole list, so a missing, extra or reordered line fails the row. The fields are filled by
// position, which ties the initializers in kNotices to this order.
struct NoticeCase {
  // Goes into SCOPED_TRACE, so a failed comparison in the loop tells which row it came from.
  const char* name;
  // The raw bytes of the matrix file, line ends included. A hex escape takes in every hex digit
  // that follows it, so a broken byte such as \x81 must stand before a character that is no hex
  // digit, as the comma and \r do here. The test reads the same bytes again in 7-byte pieces on
  // three threads and expects equal notices.
  std::string od;
  const char* groups;  // null: no group file
  // The exact text from NoticeLine, without line ends, in this order: the matrix read, the group
  // file's read, then the check of groups against zones. An empty list claims that the read says
  // nothing at all, as for the quoted digit groups.
  Lines lines;
};

inline const NoticeCase kNotices[] = {
    {"text-cell, number-form and suppressed-cell: every cell off the diagonal",
     "R2,千代田区,港区,中央区,新宿区\r\n"
     "千代田区,0,x,-,abc\r\n港区,x,0,x,x\r\n中央区,x,x,0,１２\r\n新宿区,x,x,x,0\r\n",
     nullptr,
     {"「R2」: 数値でないセル 1 個を 0 として読みました（「千代田区」の行・「新宿区」の列「abc」）",
      "「R2」: 全角の数字や ▲・△ の付いた数、0 を表す - のセル 2 個を数として読みました（「千代田区」の行・「中央区」の列「-」ほか）",
      "「R2」: 秘匿などの記号（X、*、…）だけのセル 9 個を 0 として読みました（「千代田区」の行・「港区」の列「x」ほか）"}},
    {"text-cell in an own-zone column names its heading",
     "R2,Z1,,自地区内\r\nZ1,0,,abc\r\n", nullptr,
     {"「R2」: 数値でないセル 1 個を 0 として読みました（「Z1」の行・「自地区内」の列「abc」）"}},
    {"partial-number: a number followed by text, a quoted comma that groups nothing",
     "A,Z1,Z2,Z3\r\nZ1,0,12abc,5 人\r\nZ2,\"1,23\",0,0\r\nZ3,0,0,0\r\n", nullptr,
     {"「A」: 数値のあとに文字が続くセル 3 個を、先頭の数値として読みました（「Z1」の行・「Z2」の列「12abc」ほか）"}},
    {"rounded: the count and how far rounding moved the total",
     "A,Z1,Z2\r\nZ1,2.5,3.5\r\nZ2,1.25,0\r\n", nullptr,
     {"「A」: 小数のあるセル 3 個を整数に丸めました（丸めによる合計の増減 -0.25、合計の 3.4 %）。小数のまま集計するには「小数を保つ」（--decimals N）を使います"}},
    {"digit-group commas in quotes are a clean number",
     "A,Z1,Z2\r\nZ1,0,\"17,384\"\r\nZ2,\"1,234,567\",0\r\n", nullptr, {}},
    {"total-like-zone: a 合計 row and column, and a padded Total",
     "A,Z1,合計,\" Total\"\r\nZ1,1,1,1\r\n合計,1,1,1\r\n\" Total\",1,1,1\r\n", nullptr,
     {"「A」: 地区「合計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区「 Total」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区名「［空白］Total」の前後に空白があります。空白のない「Total」とは一致しません"}},
    {"total-like-zone: total words with white space inside and in brackets",
     "A,Z1,合　計,（市計）\r\nZ1,0,1,1\r\n合　計,1,0,1\r\n（市計）,1,1,0\r\n", nullptr,
     {"「A」: 地区「合　計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区「（市計）」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります"}},
    {"total-like-zone: a place's name and 計, 内 before 計, other brackets; a zone that only holds 計 is none",
     "A,中央区,東京都計,県内計,【区計】,計量センター\r\n中央区,0,1,1,1,1\r\n東京都計,1,0,1,1,1\r\n県内計,1,1,0,1,1\r\n"
     "【区計】,1,1,1,0,1\r\n計量センター,1,1,1,1,0\r\n",
     nullptr,
     {"「A」: 地区「東京都計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区「県内計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区「【区計】」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります"}},
    {"wide-line in a matrix file: cells past the header's columns, plain and quoted; empty fields past them say nothing",
     "A,Z1,Z2\r\nZ1,1,234,5\r\nZ2,3,4,,\r\n\r\nB,Z1,Z2,,自地区内\r\nZ1,0,2,,5\r\n\"Z2\",3,0,7,,6\r\n", nullptr,
     {"見出しより列の多い行 2 行の、余りの列を読みませんでした（2 行目、7 行目）"}},
    {"empty-data-set: a title line above the table",
     "令和2年 OD表\r\n\r\nA,Z1\r\nZ1,5\r\n", nullptr,
     {"「令和2年 OD表」: データ行がありません。集計表ではすべて 0 の行になります（表の上の題名の行かもしれません）"}},
    {"padded-name: a full-width space kept at the end",
     "A,Z1,港区　\r\nZ1,0,1\r\n港区　,1,0\r\n", nullptr,
     {"「A」: 地区名「港区［全角空白］」の前後に空白があります。空白のない「港区」とは一致しません"}},
    {"duplicate-zone: a name twice down and across",
     "A,Z1,Z2,Z1\r\nZ1,0,1,2\r\nZ2,1,0,1\r\nZ1,2,1,0\r\n", nullptr,
     {"「A」: 地区名「Z1」が縦に 2 回あります。集計には最初のものを使います"}},
    {"duplicate-zone: in the order of each name's second row, with how often it comes",
     "A,Z1,Z2,Z2,Z1,Z1\r\nZ1,0,0,0,0,0\r\nZ2,0,0,0,0,0\r\nZ2,0,0,0,0,0\r\nZ1,0,0,0,0,0\r\nZ1,0,0,0,0,0\r\n",
     nullptr,
     {"「A」: 地区名「Z2」が縦に 2 回あります。集計には最初のものを使います",
      "「A」: 地区名「Z1」が縦に 3 回あります。集計には最初のものを使います"}},
    {"replaced-bytes: a Windows-31J lead byte without its second byte",
     "A,Z\x81\r\nZ\x81,1\r\n", nullptr,
     {"OD行列ファイル: 読めないバイト 2 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（1 行目、2 行目）"}},
    {"replaced-bytes in the group file",
     "A,Z1\r\nZ1,0\r\n", "zone,G\r\nZ1,1\r\nZ\x81,\r\n",
     {"グループ定義ファイル: 読めないバイト 1 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（3 行目）"}},
    {"group-zone-missing: suggestions by NFKC and white space, by one edit, none when two are one edit away",
     "A,世田谷区,中央区,ＡＢＣ,Z1,Z2\r\n世田谷区,0,0,0,0,0\r\n中央区,0,0,0,0,0\r\nＡＢＣ,0,0,0,0,0\r\n"
     "Z1,0,0,0,0,0\r\nZ2,0,0,0,0,0\r\n",
     "地区,西部\r\n世田ヶ谷区,1\r\n中央区　,1\r\nABC,1\r\nZ3,1\r\nZ1,1\r\n",
     {"グループ「西部」の「世田ヶ谷区」は OD行列ファイルのどのデータセットにもありません（「世田谷区」のことでしょうか）",
      "グループ「西部」の「中央区［全角空白］」は OD行列ファイルのどのデータセットにもありません（「中央区」のことでしょうか）",
      "グループ「西部」の「ABC」は OD行列ファイルのどのデータセットにもありません（「ＡＢＣ」のことでしょうか）",
      "グループ「西部」の「Z3」は OD行列ファイルのどのデータセットにもありません"}},
    {"group-no-zone: a group from another file, and a group without members; the group filled throughout",
     "A,Z1\r\nZ1,0\r\n", "地区,北部,南部,\r\nZ1,,1\r\nY9,1,1\r\n",
     {"グループ「南部」にすべての地区が入っています",
      "グループ「北部」の地区は、どれも OD行列ファイルにありません",
      "グループ「北部」の「Y9」は OD行列ファイルのどのデータセットにもありません",
      "グループ「南部」の「Y9」は OD行列ファイルのどのデータセットにもありません",
      "グループ「」の地区は、どれも OD行列ファイルにありません"}},
};


// One matrix file that the reader must turn down with status Rejected. Such a read carries no
// notices; what it has to say is in its details alone.
struct FailureCase {
  const char* name;
  std::string od;
  // The whole text of Details, each line closed by \r\n, the last one too. The test also expects
  // MessageWithDetails to be the message, one \r\n and then exactly this text.
  std::string details;
  // The expected LooksLikeLongTable, checked in every row, so the false rows guard against taking
  // an ordinary mismatch for a long table.
  bool longTable;
};

// Lines about mismatched data sets come first, in file order, and hints follow after all of them.
// In the empty corner row the line with the blank first field does not start a data set: the next
// line is taken as the header, giving a set named Z1 with columns 0 and 1 and the single row Z2,
// hence 1 against 2. In the last row R2 matches and is left out, while R1 and R3 have the same
// problem and are named together.
inline const FailureCase kFailures[] = {
    {"counts differ: both counts and the names on one side only",
     "P,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\nZ3,1,1\r\n",
     "「P」: 縦 3 地区、横 2 地区。縦だけにある地区: 「Z3」。横だけにある地区: なし\r\n", false},
    {"names out of step: the first position and the invisible difference",
     "Q,港区,Z2\r\n港区　,0,1\r\nZ2,1,0\r\n",
     "「Q」: 1 番目の地区名が違います。縦「港区［全角空白］」、横「港区」\r\n", false},
    {"a total row without its column, a total column without its row",
     "P,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\n合　計,1,1\r\n\r\nQ,Z1,Z2,（市計）\r\nZ1,0,1,1\r\nZ2,1,0,1\r\n",
     "「P」: 縦 3 地区、横 2 地区。縦だけにある地区: 「合［全角空白］計」。横だけにある地区: なし\r\n"
     "「Q」: 縦 2 地区、横 3 地区。縦だけにある地区: なし。横だけにある地区: 「（市計）」\r\n"
     "「合［全角空白］計」は合計の行か列のようですが、縦と横の片方にしかありません。その行か列を除いてください。\r\n"
     "「（市計）」は合計の行か列のようですが、縦と横の片方にしかありません。その行か列を除いてください。\r\n",
     false},
    {"empty corner cell hint", ",Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\n",
     "「Z1」: 縦 1 地区、横 2 地区。縦だけにある地区: 「Z2」。横だけにある地区: 「0」、「1」\r\n"
     "「Z1」: 1 番目の地区名が違います。縦「Z2」、横「0」\r\n"
     "先頭のセル（データセット名）が空です。\r\n", false},
    {"long table hint",
     "origin,destination,trips\r\nZ1,Z1,5\r\nZ1,Z2,3\r\nZ2,Z1,4\r\nZ2,Z2,6\r\n",
     "「origin」: 縦 4 地区、横 2 地区。縦だけにある地区: 「Z1」、「Z2」。横だけにある地区: 「destination」、「trips」\r\n"
     "「origin」: 1 番目の地区名が違います。縦「Z1」、横「destination」\r\n"
     "縦持ち（発地,着地,値）の表のようです。縦持ちの表として読み込めます。\r\n", true},
    // A matrix file has no more rows than its header has zones, so a row
    // name given twice is no long table.
    {"a row name twice", "P,Z1,Z2\r\nZ1,0,1\r\nZ1,1,0\r\n",
     "「P」: 2 番目の地区名が違います。縦「Z1」、横「Z2」\r\n", false},
    {"data sets that share a problem share its line",
     "R1,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\nZ3,1,1\r\n\r\nR2,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\n\r\n"
     "R3,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\nZ3,1,1\r\n",
     "「R1」「R3」: 縦 3 地区、横 2 地区。縦だけにある地区: 「Z3」。横だけにある地区: なし\r\n", false},
};


}  // namespace corvane::fixtures
