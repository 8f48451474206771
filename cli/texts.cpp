/*
 * Builds the wording the command line shows: the help, and the messages for wrong arguments,
 * missing names and failed output. Most functions put the caller's values into a fixed Japanese
 * sentence followed by a short English one, and none of them checks those values or prints
 * anything. There is no shared state and no order of calls; the two messages on oversized output
 * share their first and their advice line through constants. Messages of several lines end in CR
 * LF and can be printed as they are, while the one-line ones carry no line end. Option names,
 * choices and limits are written out by hand, so a change in what a command accepts has to be
 * repeated in the help and in the matching message.
 */
#include "texts.h"

#include "core/messages/messages.h"
#include "core/platform/system_error.h"

namespace corvane::cli::texts {
namespace {

// First line of both refusals of an oversized output. It brings its own line end, so the details
// that follow start on a new line.
constexpr char kOutputTooLarge[] = "出力が大きすぎるため、書き出せません。\r\n";
// Advice line shared by the same two messages. A long table grows with the pairs that have a flow,
// not with the square of the zones: 1,000 zones make 1,000,000 matrix cells per data set, but with
// 20,000 pairs that are not 0 the long table of one data set has 20,000 lines below its heading.
// It ends in CR LF, so more text can follow directly.
constexpr char kWriteLongInstead[] =
    "値が 0 でない発着の組だけを書く縦持ちの表にするには convert IN OUT --to long としてください。\r\n";

}  // namespace

// Returns a pointer to a string literal, which stays valid for the whole run and must not be
// freed. RunRecipe returns this same text for a help option, so there is one help for all
// commands, and each section has to make clear which commands its options belong to.
const char* Help() {
  // A raw string keeps quotes and backslashes as written and ends at the first closing parenthesis
  // directly followed by a double quote, so that pair must not appear in the text. Line breaks are
  // those of the literal, not the explicit CR LF of the messages below. The defaults and ranges
  // stated here are plain text and do not follow the parsers by themselves.
  return R"(corvane-report — OD行列ファイルの集計をコマンドラインで行います。
corvane-report — tabulates OD matrix files from the command line.

使い方 / Usage:
  corvane-report dump OD_FILE [--od-format F] [--long-layout L] [--max-memory N]
  corvane-report check --od OD_FILE [--groups GROUP_FILE]
  corvane-report groups GROUP_FILE [--group-layout G]
  corvane-report report --od OD_FILE [options]
  corvane-report matrix --od OD_FILE [options]
  corvane-report map --od OD_FILE --zones ZONE_FILE [options] --output map.svg|png|pdf
  corvane-report convert IN OUT [--od-format F] [--long-layout L]
                 [--to csv|omx|xlsx|long] [--encoding E]

OD のファイルの形 / Shapes of OD files (dump, check, report, matrix, convert):
  --od-format auto|matrix|long|omx
                           auto（既定）: HDF5 の署名があれば omx、なければ matrix
                           （OD行列ファイルとして読めず縦持ちの表の形なら long）
                           matrix: OD行列ファイル, long: 縦持ちの表（1 行に
                           発地と着地の組をひとつ）, omx: OpenMatrix (OMX) ファイル
                           auto (default): omx when the file has the HDF5
                           signature, else matrix (long when that fails and
                           the file looks like a long table); long: a long
                           table, one origin-destination pair per line
  --long-layout auto|columns|stacked
                           auto（既定）: 見出しで列を決める（発地, 着地,
                           データセット, 値の列）; columns: 位置で 発地, 着地,
                           値1, 値2, …; stacked: 位置で データセット, 発地, 着地, 値
                           auto (default): the columns by their headings;
                           columns, stacked: by position
  --origin-col C, --dest-col C, --dataset-col C, --value-col C（くり返し可）
                           縦持ちの表の列を見出し（または 1 からの番号）で指定
                           a long table's columns by heading (or number from 1)
  --origin-name-col C, --dest-name-col C
                           地区名の列（コードの列の地区の名前として残す）
                           the columns of the zones' names beside their codes
  --only-given-cols        指定しなかった列はすべて使わない
                           every column not named is left unused
  --split-by C             文字の列 C の値ごとに、値の列を別のデータセットにする
                           （「値の列・値」） / one data set per value of text
                           column C and value column
  --zone-key code|name     コードと名称の列があるとき地区にする方（既定 code）。
                           code を指定すると 13101_千代田区 のようなセルも
                           コードを地区に、名前をラベルにする
                           with code and name columns, which is the zone;
                           code given also splits cells like 13101_千代田区
  --header-line N          見出しの行（1 から） / the header's line number
  --max-memory N           OD 表が使ってよいメモリのバイト数（512M、8G のように
                           K、M、G、T をつけられる）。既定はこのコンピューターの
                           メモリの半分。これより大きくなるファイルは読み込む前に
                           断ります
                           the most memory the OD store may take (bytes, or
                           with K, M, G or T); default: half of the physical
                           memory. A file that would need more is refused
                           before its store is made
  --omx-lookup NAME        OMX ファイルの地区名を /lookup の NAME から取る
                           （既定は行列の大きさに合う最初の対応表）
                           the zone names from /lookup/NAME (default: the
                           first lookup of the matrices' size)
  --omx-matrices NAME,…    OMX ファイルのこの行列だけを、この順に読む
                           read only these matrices, in this order
  --decimals N             小数を保つ: セルの値を丸めずに保ち（小数点以下 6 桁
                           まで。7 桁目からは 0.5 を偶数側へ丸めて知らせる）、
                           結果を一度だけ小数点以下 N 桁（1〜6、0.5 は偶数側へ）に
                           丸めて書く。convert は N 桁の CSV、float64 の OMX を書く。
                           メモリは整数の約 2 倍
                           keep decimals: every value kept exactly (to
                           millionths; further digits rounded half to even,
                           with a notice), each result rounded once to N
                           decimals (1-6, half to even) and written with all N;
                           convert writes N decimals, or float64 OMX matrices.
                           About twice the memory of whole numbers

dump OD_FILE
  OD行列ファイルを画面と同じ規則で読み込み、データセットごとの名前、地区名、
  セルの値、自地区内移動数を JSON で標準出力に書きます。
  Reads an OD matrix file exactly as the window does and prints every data
  set (names, row and column zones, cells, own-zone flows) as JSON.
  "notices" は読み込めたファイルで確認してほしい点（下の check を参照）。
  "notices" lists what looks wrong in a file that was read (see check).
  JSON が使えるメモリ（--max-memory）を超えるほど OD 表が大きいときは、何も書かずに
  断ります（終了コード 1）。 / A store whose JSON would not fit the memory
  budget (--max-memory) is refused before anything is written (exit 1).

check --od OD_FILE [--groups GROUP_FILE]
  ファイルを読み込み、{"ok", "message", "notices"} を JSON で書きます。notices は
  数値でないセル、合計のような地区名、前後の空白、OD行列ファイルにないグループの
  地区などです。読み込めなければ message と details（直すべき点）を書きます。
  Reads the files and prints {"ok", "message", "notices"} as JSON: what
  looks wrong (text cells, a zone named like a total, kept white space,
  group members that no data set has, ...), or why the read failed, with
  "details" on what to fix.
  終了コード 0: 読み込めた（notices の有無を問わない）, 1: 読み込めない,
  2: ファイルを開けない / exit 0: read (notices or not), 1: rejected,
  2: a file cannot be opened

convert IN OUT
  IN を読み込み、OUT に OD行列ファイル（CSV、データセットごとに見出し行と各行、
  間に空行、自地区内移動数は対角、CR LF 改行）か OMX ファイル（データセット
  ごとに int32 の行列、地区名は /lookup/zone_names）として書きます。
  Reads IN and writes it to OUT as an OD matrix file (CSV: one block per
  data set, an empty line between blocks, own-zone flows on the diagonal,
  CR LF) or as an OMX file (one int32 matrix per data set, zone names in
  /lookup/zone_names). Reading OUT gives the same data back.
  --to csv|omx|xlsx|long   既定は OUT が .omx で終われば omx、.xlsx なら xlsx
                           （データセットごとに地区名つきの行列のシート）、
                           ほかは csv
                           default: omx when OUT ends in .omx, xlsx (a sheet
                           per data set, the matrix with its names) for
                           .xlsx, else csv
                           long: 縦持ちの表（見出し 発地,着地 とデータセットごとの
                           列、値が 0 でない発着の組ごとに 1 行）。地区の多い
                           データで行列が大きすぎるときに使う
                           long: a long table (発地,着地 and a column per data
                           set, a line per pair that is not 0), for data of
                           many zones whose matrix is too large to write
  出力が使えるメモリ（--max-memory）や Excel の行・列の上限を超えるときは、
  何も書かずに断ります。
  An output beyond the memory budget (--max-memory) or Excel's rows and
  columns is refused before anything is written.
  --encoding utf-8|utf-8-bom|cp932
                           csv と long の文字コード（既定は report の --output
                           と同じ） / the encoding of csv and long (default as
                           for report --output)

groups GROUP_FILE
  グループ定義ファイルを読み込み、グループ名、地区名、各グループに属する地区の
  位置と、読み込みの注意（"notices"。0/1 の表の 0 など）を JSON で書きます。
  Reads a group definition file and prints its groups, zones and members
  as JSON, with the read's notices (a 0/1 table's 0s, say).

グループ定義ファイルの形 / Shapes of group files (groups, check, report, matrix):
  --group-layout auto|table|mapping
                           table: グループごとの列に所属の印（1、○ など）,
                           mapping: 地区,グループ の 2 列で 1 行に地区とその
                           グループ; auto（既定）: グループの列がひとつで、その
                           セルがほとんど印でない文字なら mapping
                           table: a column per group holding marks; mapping:
                           one line per zone and its group; auto (default):
                           mapping when the one group column holds, on most
                           lines, text other than marks

report --od OD_FILE [options]
  画面と同じ集計を行い、クリップボードに送るのと同じ表（TAB 区切り、CR LF 改行）
  を UTF-8 で標準出力に書きます。
  Runs the same report as the window and writes its text (TAB-separated,
  CR LF line ends) in UTF-8 to standard output.
  --groups GROUP_FILE      グループ定義ファイル / group definition file
  --method od|inout        od: 発着地間移動数（既定 / default）, inout: 流出入
  --dataset-index N        データセットを番号で選ぶ（0 から、複数可）
                           select a data set by position (from 0, repeatable)
  --dataset NAME           その名前のデータセットをすべて選ぶ（複数可）
                           select every data set of that name (repeatable)
                           どちらもなければ全データセット / neither: all
  --origin-zone NAME       発地の地区名にチェック / tick an origin zone
  --origin-group NAME      発地のグループ名にチェック / tick an origin group
  --dest-zone NAME         着地の地区名にチェック / tick a destination zone
  --dest-group NAME        着地のグループ名にチェック / tick a destination group
  --values LIST            集計値の番号をカンマ区切りで / ticked value boxes
                           od: 0 発地→着地, 1 着地→発地, 2 純移動数（既定 0）
                           inout: 0 流入数, 1 流出数, 2 純移動数, 3 自地区内移動数,
                           4 選択地域内移動数（既定なし / default none）
                           "" はどれもチェックしない / "" ticks none
  --no-name-column         データセット名の列をつけない / no data-set name column
  --each-area              inout: チェックした発地の地区・グループをそれぞれひとつの
                           エリアとし、1 行ずつ（データセットごとの表。流入数・
                           流出数・純移動数の「計」の行は、エリアに重なりがなければ）
                           one line per ticked origin zone or group, a table
                           per data set, with a 計 line of inflow, outflow and
                           net unless areas share zones
  --compare-dataset NAME   比較の基準のデータセット（--od のファイル、
                           --compare-od があればそのファイルの）
                           the base data set (of --od, or of --compare-od)
  --compare NAME           --compare-dataset NAME と同じ / the same as
                           --compare-dataset NAME
  --compare-od FILE        比較の基準を別の OD のファイルから（既定はその最初の
                           データセット。--od-format、--long-layout は両方に効く）
                           the base from another OD file (its first data set
                           unless --compare-dataset names one)
  --compare-show LIST      比較のブロック value（値）, diff（差）, ratio（比）を
                           カンマ区切りで（既定はすべて、いつもこの順）
                           the blocks written (default all, in this order)
                           比較では各ブロックが題の行（「値」「差（X − 基準 Y）」
                           「比（X ÷ 基準 Y）」）と表全体、間に空行。比は小数 3 桁、
                           基準が 0 なら「－」。片方にしかない地区は 0 として数え、
                           標準エラーに「注意: 」で知らせる（compare-zones）
                           each block is a title line and the whole table, an
                           empty line between blocks; ratios have 3 decimals,
                           「－」 where the base is 0; zones on one side only
                           count 0 on the other and are noticed on stderr
  --strict                 読み込みの注意がひとつでもあれば何も書かずに終了コード 1
                           any notice of the reads: exit 1, nothing written
  --all-notices            注意を種類ごとに 1 行でなく、すべて書く
                           every notice, not one line per kind
  --output FILE            標準出力の代わりにファイルへ書く / write to FILE
  --encoding utf-8|utf-8-bom|cp932
                           書き出す文字コード。既定は FILE が .csv か .txt で
                           終われば utf-8-bom、ほかは utf-8（標準出力も utf-8）
                           the encoding written; default utf-8-bom for a FILE
                           ending in .csv or .txt, else utf-8 (stdout utf-8)
  --format tsv|csv|xlsx    tsv: TAB 区切り, csv: カンマ区切り（カンマ・引用符・
                           改行を含むセルは引用符で囲む）, xlsx: Excel ブック
                           （目次、表、備考のシート。--output が要る）。既定は
                           FILE が .xlsx なら xlsx、.csv なら csv、ほかは tsv
                           TAB-separated, comma-separated (quoting cells with
                           a comma, a quote or a line end) or an Excel
                           workbook (contents, table and notes sheets; needs
                           --output); default xlsx for a FILE ending in
                           .xlsx, csv for .csv, else tsv

matrix --od OD_FILE [options]
  OD表（行列）を書きます。発地の地区・グループが行、着地の地区・グループが列で、
  データセットごとにひとつの表（見出し行、各行、計の行。表の間は空行）。
  行や列に重なりがあれば、そのことを標準エラーに書きます（終了コード 0）。
  Writes the OD table: ticked origin zones and groups as rows, destination
  zones and groups as columns, one table per data set (heading line, rows,
  a 計 line; an empty line between tables). When rows or columns share
  zones, a notice says so on standard error (exit status 0).
  report と同じ --groups, --dataset-index, --dataset, --origin-zone,
  --origin-group, --dest-zone, --dest-group, --no-name-column, --strict, --output,
  --encoding, --format, --compare, --compare-dataset, --compare-od,
  --compare-show に加えて / the same options as report except --method, --values and
  --each-area, and:
  --all-origin-groups      発地のグループすべてにチェック / tick every origin group
  --all-dest-groups        着地のグループすべてにチェック / tick every destination group
  --no-own-zone            自地区内移動数を含めない / leave out own-zone flows
  --others                 「その他」の行と列を加える（行・列にない地区）
                           add a row and a column 「その他」 for the other zones

map --od OD_FILE --zones ZONE_FILE [options] --output map.svg|png|pdf
  OD表と同じ選択（発地・着地の地区とグループ、最初のデータセット、比較の基準）の
  希望線図を、表示装置なしで PNG（300 dpi）、SVG、PDF に書きます。何もチェックしない
  ときはデータセット全体の地区間の線です。往復は左右に分けて矢印を付け、地区内の
  移動は円、凡例と「表示 N 組／全 M 組、移動数の P %」の説明を付けます。
  Draws the desire lines of the same selection as matrix (the first data set
  chosen; differences against a base) over the zones, without a display:
  both directions offset with arrowheads, own-zone flows as circles, the
  legend and the caption of the cut. matrix's selection options, and:
  --zones FILE             地区の形（GeoJSON、Shapefile、GeoPackage。緯度経度は平面に投影）
                           zone shapes (geographic coordinates are projected)
  --zone-field NAME        OD の地区名（またはコード）と照合する列（既定: いちばん合う列）
                           the field matched to the zones (default: the best match)
  --zone-encoding auto|cp932|utf-8
                           Shapefile の .dbf の文字コード（既定 auto: .cpg、なければ判定）
  --cut top:N|min:X|share:P
                           上位 N 組、X 以上の組、移動数の P % になる上位の組（既定 top:500）
                           the N largest pairs, those of X or more, or those making P %
  --fill none|inflow|outflow|net|own
                           地区の塗り: 流入数、流出数、純流入数、自地区内の割合（既定 none）
  --width sqrt|linear      線の太さ: √移動数（既定）か移動数に比例 / line width ∝ √flow or flow
  地区の形にない OD の地区と、OD にない地区の形は注意「map-zones」で知らせます。

読み込みの注意 / Notices (report, matrix):
  読み込めたファイルで確認してほしい点を「注意: 」に続けて種類ごとに 1 行（最初の
  1 件と「（ほか N 件）」、--all-notices ならすべて）標準エラーに書き、集計は
  そのまま行います（--strict がなければ終了コードは変わりません）。
  What looks wrong in the files read goes to standard error after 「注意: 」,
  one line per kind (its first and 「（ほか N 件）」; every one with
  --all-notices); the report is written as before, exit status unchanged
  unless --strict is given.

終了コード / Exit status:
  0  正常終了 / done
  1  ファイルの内容に問題がある、集計の警告（標準エラーに表示）、
     --strict で読み込みの注意がある、またはメモリが足りない
     the file was rejected, the report gave a warning (on standard error),
     a notice with --strict, or memory ran out
  2  使い方の誤り、ファイルを開けない、または書き出す文字コードや形式で表せない
     名前や文字がある / usage error, unreadable file, or a name or character
     the chosen encoding or output format cannot hold
  3  出力を書き込めない（標準出力または --output のファイル、理由を標準エラーに表示）。
     書き出し先にあったファイルはそのまま残る
     the output could not be written (standard output or the --output file;
     the reason is on standard error); a file already there is left as it was
  4  予期しないエラー / an unexpected error
)";
}

// The view is copied into a std::string because operator+ does not join a string with a
// string_view. The result therefore owns its characters and does not depend on the argument living
// on. The same holds for the functions below.
std::string UnknownCommand(std::string_view command) {
  return "不明なコマンドです: " + std::string(command) + " (Unknown command.)";
}

// Expects the option with its dashes, since the text adds none: "--fast" gives "不明なオプションです: --fast
// (Unknown option.)". RunRecipe uses it for an argument that begins with "--" and matches none of
// its options.
std::string UnknownOption(std::string_view option) {
  return "不明なオプションです: " + std::string(option) + " (Unknown option.)";
}

// For an option that stands last on the command line, with nothing after it to take. The name
// opens both the Japanese and the English sentence, so it is copied once and used twice.
std::string MissingValue(std::string_view option) {
  const std::string o(option);
  return o + " の値がありません。 (" + o + " needs a value.)";
}

// For an option that holds a single value. RunRecipe asks for the value first and looks for a
// repeat second, so "--output a --output" is answered with MissingValue, and "--output a --output
// b" with this text. Refusing the repeat keeps the second value from silently replacing the first.
std::string GivenTwice(std::string_view option) {
  const std::string o(option);
  return o + " は一度だけ指定してください。 (" + o + " may be given once.)";
}

// The program's name is taken from kMapProgram in both languages, so renaming it there keeps the
// sentences in step. The English part stands on its own line, and the text ends in CR LF, unlike
// the one-line messages around it.
std::string MapProgramMissing() {
  return "地図を描くプログラム " + std::string(kMapProgram) + " を corvane-report と同じフォルダーで起動できません。\r\n(" +
         std::string(kMapProgram) + " could not be started beside corvane-report.)\r\n";
}

// One text for several options with a fixed set of choices. The three views have the same type, so
// arguments in the wrong order would still compile: option, then the value given, then the
// choices. The sentence itself puts the choices before the value. They are inserted unchanged in
// both languages, so they should be a plain list such as "sqrt, linear" that reads well in either.
std::string UnknownMapChoice(std::string_view option, std::string_view value, std::string_view choices) {
  return std::string(option) + " は " + std::string(choices) + " のどれかです: " + std::string(value) + " (" +
         std::string(option) + " is one of " + std::string(choices) + ".)";
}

// Lists two methods, although a recipe's table may also have the method "matrix". TableArgs never
// passes that one on as --method; it selects the matrix command instead.
std::string UnknownMethod(std::string_view value) {
  return "--method は od か inout です: " + std::string(value) + " (--method is od or inout.)";
}

// Applies to --encoding alone. The help gives --zone-encoding another set, with auto and without
// utf-8-bom, so this text would be wrong for it.
std::string UnknownEncoding(std::string_view value) {
  return "--encoding は utf-8、utf-8-bom、cp932 のどれかです: " + std::string(value) +
         " (--encoding is utf-8, utf-8-bom or cp932.)";
}

// Applies to --format of report and matrix. The --to option of convert has its own choices, among
// them omx and long, which are not named here.
std::string UnknownFormat(std::string_view value) {
  return "--format は tsv、csv、xlsx のどれかです: " + std::string(value) + " (--format is tsv, csv or xlsx.)";
}

// The four shapes appear once in each language here and again in the help, so a new shape needs
// all of these places. The value is shown as typed, which lets a difference in spelling be seen.
std::string UnknownODFormat(std::string_view value) {
  return "--od-format は auto、matrix、long、omx のどれかです: " + std::string(value) +
         " (--od-format is auto, matrix, long or omx.)";
}

// Covers the layouts of group files. Those of long tables have other names and their own message
// in UnknownLongLayout, with auto as the one word the two sets share.
std::string UnknownGroupLayout(std::string_view value) {
  return "--group-layout は auto、table、mapping のどれかです: " + std::string(value) +
         " (--group-layout is auto, table or mapping.)";
}

// There is no auto among these choices: according to the help, leaving the option out means code.
// Giving code explicitly does more than the default, as it also splits cells that join a code and
// a name.
std::string UnknownZoneKey(std::string_view value) {
  return "--zone-key は code か name です: " + std::string(value) + " (--zone-key is code or name.)";
}

// Takes the value as text, not as a number, so that "abc" can be shown as well as "0". Lines count
// from 1, which puts 0 among the values this message is for.
std::string NotALineNumber(std::string_view value) {
  return "--header-line は 1 以上の行番号です: " + std::string(value) + " (--header-line is a line number from 1.)";
}

// The words belong to long tables: columns and stacked both read by position, and auto goes by the
// headings. They are unrelated to the table and mapping of UnknownGroupLayout.
std::string UnknownLongLayout(std::string_view value) {
  return "--long-layout は auto、columns、stacked のどれかです: " + std::string(value) +
         " (--long-layout is auto, columns or stacked.)";
}

// The upper end of 6 matches the precision the help promises, values kept to millionths. The range
// is written out in both sentences and must change together with the help's.
std::string BadDecimals(std::string_view value) {
  return "--decimals は 1 から 6 の数です: " + std::string(value) + " (--decimals takes a number from 1 to 6.)";
}

// Explains a refusal with its numbers and then gives two ways out: the long table, or a higher
// --max-memory. The caller has already compared needed with budget, both in bytes; nothing is
// compared here. The four counts share one type, so a swapped pair would compile and give a wrong
// explanation. The form is placed in the middle of the Japanese sentence and should read as a noun
// there.
std::string OutputOverMemory(std::string_view form, uint64_t zones, uint64_t dataSets, uint64_t needed,
                             uint64_t budget) {
  // The constant is wrapped in std::string because a char array and a literal cannot be added to
  // each other; from then on each + works on a string.
  return std::string(kOutputTooLarge) + "地区 " + messages::GroupedDigits(zones) + " 個・データセット " +
         messages::GroupedDigits(dataSets) + " 個の OD 表を " + std::string(form) + " で書き出すには " +
         messages::GroupedDigits(needed) + " バイトのメモリが要りますが、使えるのは " + messages::GroupedDigits(budget) +
         " バイトまでです。\r\n" + kWriteLongInstead +
         "メモリの上限は --max-memory で変えられます（既定はこのコンピューターのメモリの半分）。\r\n";
}

// The limits in the text are those of an xlsx sheet, 2^20 rows and 2^14 columns. A square matrix
// meets the column limit first: 20,000 zones are far below 1,048,576 rows but above 16,384
// columns. Rows and columns are shown as the caller counted them. The --max-memory hint of
// OutputOverMemory is absent, since more memory would not make the sheet larger.
std::string OverSheetLimits(uint64_t rows, uint64_t cols) {
  return std::string(kOutputTooLarge) + "Excel のシートは 1,048,576 行・16,384 列までですが、この OD 表には " +
         messages::GroupedDigits(rows) + " 行・" + messages::GroupedDigits(cols) + " 列が要ります。\r\n" +
         kWriteLongInstead;
}

// The value is shown whole, with any suffix it had. The letters K, M, G and T are named in both
// sentences and in the help, so another suffix has to be added to each.
std::string BadMaxMemory(std::string_view value) {
  return "--max-memory はバイト数です（512M、8G のように K、M、G、T をつけられます）: " + std::string(value) +
         " (--max-memory is a byte count, optionally with K, M, G or T.)";
}

// Takes one item of the --values list and the number of boxes the method has, not the highest box
// number. By the help, od has 3 boxes and the text says 0 to 2, while inout has 5 and it says 0 to
// 4.
std::string NotAValueBox(std::string_view item, size_t boxes) {
  // boxes must be at least 1: size_t is unsigned, so 0 - 1 would wrap round to a huge number.
  const std::string last = std::to_string(boxes - 1);
  return "--values の「" + std::string(item) + "」は 0 から " + last + " までの番号ではありません。 (--values items are box numbers 0 to " +
         last + ".)";
}

// The index is the text as typed, while dataSets is the count. Positions start at 0, so with 3
// data sets "2" is the last that exists and "3" already ends here, with the 3 shown beside it. The
// English part leaves the count out.
std::string NoDataSetAt(std::string_view index, size_t dataSets) {
  return "--dataset-index「" + std::string(index) + "」に当たるデータセットがありません（" + std::to_string(dataSets) +
         " 個）。 (No data set at that position.)";
}

// The counterpart of NoDataSetAt for a choice by name. As --dataset takes every data set of the
// given name, this text means that not even one matched.
std::string NoDataSetNamed(std::string_view name) {
  return "データセット「" + std::string(name) + "」がありません。 (No data set of that name.)";
}

// Meant for a single entry of the comma-separated list, not the whole list: for "value,sum" the
// useful argument is "sum". The three blocks are the ones the help describes for --compare-show.
std::string NotABlock(std::string_view item) {
  return "--compare-show の「" + std::string(item) +
         "」は value、diff、ratio のどれでもありません。 (--compare-show items are value, diff and ratio.)";
}

// Tells two failures apart by the name. An empty name stands for a base that was not named, where
// the file's first data set is wanted and there is none; any other name was looked for and not
// found.
std::string NoBaseDataSet(std::string_view name) {
  if (name.empty()) return "比較の基準のファイルにデータセットがありません。 (The base file has no data set.)";
  return "比較の基準のデータセット「" + std::string(name) + "」がありません。 (No base data set of that name.)";
}

// Gives a fragment, not a sentence: the kind of entry followed by the name in Japanese brackets,
// without a line end. That form fits the list of RecipeNamesMissing, which adds the line ends
// itself.
std::string NamedEntry(std::string_view what, std::string_view name) {
  return std::string(what) + "「" + std::string(name) + "」";
}

// Writes a heading and then each entry on its own line, in the order given. Entries are not
// merged, so one that occurs twice in the list is shown twice. An empty list would leave the
// heading standing alone, which is why RunRecipe returns before the call when nothing is missing.
// The text ends in CR LF and goes to standard error as it is.
std::string RecipeNamesMissing(const std::vector<std::string>& entries) {
  std::string text = "集計条件の次の名前がファイルにありません。 (Names of the recipe the files no longer have.)\r\n";
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

// Begins with the same kind and bracketed name as NamedEntry but completes the sentence, so it can
// stand alone as a message, where NamedEntry serves as one line of a list.
std::string NotInTheList(std::string_view what, std::string_view name) {
  return std::string(what) + "「" + std::string(name) + "」は一覧にありません。 (Not in the list.)";
}

// Names the output and gives the system's reason after it, worded by WriteErrorText. The error is
// handed in as a value, so the text does not depend on what other calls did between the failed
// write and this one. The output is whatever name the caller wants shown, which also allows for
// standard output, where there is no path.
std::string CannotWrite(std::string_view output, SystemError error) {
  return "出力を書き込めません。\r\n" + std::string(output) + ": " + WriteErrorText(error) + "\r\n";
}

}  // namespace corvane::cli::texts
