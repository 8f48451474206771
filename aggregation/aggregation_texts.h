// Every text of the aggregation layer that the user sees: the start
// command's checks, the reports' warnings and the words of their headings.
// The window and the command line show these as they stand.
#pragma once

#include <array>
#include <string>

namespace corvane::aggregation_texts {

// The start command's checks, in the order it makes them.
inline constexpr char kNoODFile[] = "OD行列ファイルを選択してください。";
inline constexpr char kNoDataSet[] = "処理データセットを選択してください。";

// The reports' own warnings.
inline constexpr char kNoOriginOrDestination[] = "発地・着地を指定してください。";
inline constexpr char kNoOrigin[] = "発地を指定してください。";
inline constexpr char kNoValue[] = "集計値を選択してください。";
inline constexpr char kOutOfMemory[] = "メモリが足りないため、集計できません。";

// The names of each report's values: 流出入 uses its own as headings, the
// workbook's notes name the values shown by them, and the window's choices
// show exactly these.
inline constexpr std::array<const char*, 3> kODValueCaptions = {"発地→着地", "着地→発地", "純移動数"};
inline constexpr std::array<const char*, 5> kInOutValueCaptions = {
    "流入数", "流出数", "純移動数（流入－流出）", "自地区内移動数", "選択地域内移動数"};

// The OD table's own rows and columns, and its notice when rows or
// columns share zones.
inline constexpr char kOthers[] = "その他";
inline constexpr char kTotal[] = "計";
inline constexpr char kOverlapNotice[] = "重なりのある行（列）があります。計は重なりを重ねて数えています。";

// The inflow-outflow report with one line per area: when two areas share
// a zone, the 計 line would count it twice and is left out.
inline constexpr char kAreasOverlapNotice[] = "重なりのあるエリアがあります。計の行は出していません。";

// A report against a base: the blocks' title lines, 「値」, 「差（X − 基準 Y）」
// and 「比（X ÷ 基準 Y）」, and the ratio's cell where the base is 0.
inline constexpr char kCompareValue[] = "値";
inline constexpr char kCompareDifferencePrefix[] = "差（";
inline constexpr char kCompareRatioPrefix[] = "比（";
inline constexpr char kCompareMinus[] = " − 基準 ";
inline constexpr char kCompareDivide[] = " ÷ 基準 ";
inline constexpr char kCompareClose[] = "）";
inline constexpr char kNoRatio[] = "－";
// Between the data sets of a block title's X.
inline constexpr char kReportedJoin[] = ":";

// The origin-destination report's headings: "o→d", "d→o", "純移動：o→d".
inline constexpr char kArrow[] = "→";
inline constexpr char kNetPrefix[] = "純移動：";

// The workbook of a report: its sheets, and what 備考 says of the run.
inline constexpr char kProgram[] = "Corvane";
inline constexpr char kContentsSheet[] = "目次";
inline constexpr char kNotesSheet[] = "備考";
inline constexpr char kReportSheet[] = "集計結果";
inline constexpr char kContentsSheetColumn[] = "シート";
inline constexpr char kContentsWhatColumn[] = "内容";
inline constexpr char kNotesSheetWhat[] = "集計の条件と入力ファイル";
inline std::string ODTableSheet(const std::string& dataSet) { return "データセット「" + dataSet + "」の OD 表"; }
inline constexpr char kNoteItemColumn[] = "項目";
inline constexpr char kNoteValueColumn[] = "内容";
inline constexpr char kNoteProgram[] = "プログラム";
inline constexpr char kNoteDate[] = "作成日";
inline constexpr char kNoteShape[] = "読み方";
inline constexpr char kNoteOptions[] = "読み込みの指定";
inline constexpr char kNoteEncoding[] = "文字コード";
inline constexpr char kNoteUtf8WithErrors[] = "UTF-8（読めないバイトあり）";
inline constexpr char kShapeAuto[] = "自動判定";
inline constexpr char kShapeMatrix[] = "OD行列ファイル";
inline constexpr char kShapeLong[] = "縦持ちの表";
inline constexpr char kShapeOmx[] = "OMX ファイル";
inline constexpr char kRoleODFile[] = "OD行列ファイル";
inline constexpr char kRoleGroupFile[] = "グループ定義ファイル";
inline constexpr char kNoteSize[] = "大きさ";
inline constexpr char kNoteBytes[] = " バイト";
inline constexpr char kNoteModified[] = "更新日時";
inline constexpr char kNoteSha256[] = "SHA-256";
inline constexpr char kNoteMethod[] = "集計方法";
inline constexpr char kMethodInOut[] = "流出入";
inline constexpr char kMethodOD[] = "発着地間移動数";
inline constexpr char kMethodODTable[] = "OD表";
inline constexpr char kNoteDataSets[] = "データセット";
inline constexpr char kNoteOriginZones[] = "発地（地区）";
inline constexpr char kNoteOriginGroups[] = "発地（グループ）";
inline constexpr char kNoteDestZones[] = "着地（地区）";
inline constexpr char kNoteDestGroups[] = "着地（グループ）";
inline constexpr char kNoteValues[] = "集計値";
inline constexpr char kNoteOwnZone[] = "OD表に自地区内移動数を含める";
inline constexpr char kNoteOthers[] = "OD表に「その他」の行と列を加える";
inline constexpr char kNoteNameColumn[] = "出力時にデータセット名をつける";
inline constexpr char kNoteEachArea[] = "エリアごとに集計";
inline constexpr char kNoteCompareBase[] = "比較の基準";
inline constexpr char kRoleCompareFile[] = "比較の基準の OD ファイル";
inline constexpr char kNoteNotices[] = "確認してほしい点";
inline constexpr char kNoteOn[] = "する";
inline constexpr char kNoteOff[] = "しない";
inline constexpr char kNoteNone[] = "なし";
inline constexpr char kNoteSeparator[] = "、";
inline constexpr char kNoteSeparatorShort[] = "・";
inline std::string TableNumber(size_t n) { return "表 " + std::to_string(n); }

}  // namespace corvane::aggregation_texts
