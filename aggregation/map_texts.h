// The map's own words: its legend, its caption's lines and the names of its
// choices, shown as they stand by the window and the command line.
#pragma once

#include <string>
#include <string_view>

namespace corvane::map_texts {

inline std::string DataSetLine(std::string_view dataSet, std::string_view base, bool difference) {
  std::string line = "データセット「" + std::string(dataSet) + "」";
  if (difference) line += " − 基準「" + std::string(base) + "」の差";
  return line;
}
inline std::string ODFileLine(std::string_view name) { return "OD行列ファイル: " + std::string(name); }
inline std::string GroupFileLine(std::string_view name) { return "グループ定義ファイル: " + std::string(name); }
inline std::string ZoneFileLine(std::string_view name) { return "地区の形: " + std::string(name); }

inline constexpr char kLegendFlows[] = "線の太さ（移動数）";
inline constexpr char kLegendDifferences[] = "線の太さ（差）";
inline constexpr char kLegendIncrease[] = "増加";
inline constexpr char kLegendDecrease[] = "減少";
// The circles' own scale: its largest value.
inline std::string LegendCircle(std::string_view largest) {
  return "円: 地区内・グループ内（最大 " + std::string(largest) + "）";
}
inline constexpr char kLegendArrow[] = "矢印の向きに移動（往復は左右に分けて表示）";
inline constexpr char kLegendNoData[] = "値なし";
inline constexpr char kLegendOutlined[] = "太枠: グループの地区";

// The fills' legend headings, in the order of MapFill after None.
inline constexpr const char* kFillHeadings[] = {"流入数", "流出数", "純流入数（流入－流出）", "自地区内の割合（%）"};
inline constexpr char kFillDifferenceSuffix[] = "の差";

// Saving a picture under a name of another suffix.
inline constexpr char kPictureSuffixes[] = "地図は名前の最後が .png、.svg、.pdf のどれかのファイルに保存します。";

}  // namespace corvane::map_texts
