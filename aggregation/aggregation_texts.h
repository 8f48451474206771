// Every text of the aggregation layer that the user sees: the start
// command's checks, the reports' warnings and the words of their headings.
// The window and the command line show these as they stand.
#pragma once

#include <array>

namespace corvane::aggregation_texts {

// The start command's checks, in the order it makes them.
inline constexpr char kNoODFile[] = "OD行列ファイルを選択してください。";
inline constexpr char kNoDataSet[] = "処理データセットを選択してください。";

// The reports' own warnings.
inline constexpr char kNoOriginOrDestination[] = "発地・着地を指定してください。";
inline constexpr char kNoOrigin[] = "発地を指定してください。";
inline constexpr char kNoValue[] = "集計値を選択してください。";
inline constexpr char kOutOfMemory[] = "メモリが足りないため、集計できません。";

// Captions of the value boxes; the inflow-outflow report uses them as its
// headings, so the window shows exactly these.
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

}  // namespace corvane::aggregation_texts
