// The controls of the main window as data: kind, container, caption,
// position and size in twips (15 twips are one pixel at 96 dpi), font and
// keyboard focus order. The window is built from this table alone.
#pragma once

#include <array>

#include "aggregation/reports.h"

namespace corvane {

enum class ControlKind { Frame, Label, FileLabel, Button, OptionButton, CheckBox, List, CheckList };
enum class FontKind { Default, Large, LargeBold };

struct ControlSpec {
  const char* Name;
  ControlKind Kind;
  const char* Inside;  // the frame that holds it, or nullptr for the window
  const char* Caption;
  int Left, Top, Width, Height;  // twips, from the container's outer corner
  FontKind Font;
  int Tab;  // position in the focus order, over all controls
};

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidthTwips = 10380;
inline constexpr int kClientHeightTwips = 8655;

using K = ControlKind;
using F = FontKind;

// Containers stand before the controls inside them.
inline constexpr std::array<ControlSpec, 45> kControls = {{
    {"Frame1", K::Frame, nullptr, "OD行列ファイル", 120, 240, 6015, 975, F::Large, 0},
    {"lblODFileName", K::FileLabel, "Frame1", "", 240, 360, 3495, 375, F::Large, 1},
    {"cmdReadODFile", K::Button, "Frame1", "参照", 3840, 360, 615, 375, F::Default, 26},
    {"cmdShowFile(0)", K::Button, "Frame1", "中身を見る", 4680, 360, 1095, 375, F::Default, 36},
    {"Frame4", K::Frame, nullptr, "グループ定義ファイル", 120, 1440, 6015, 975, F::Large, 27},
    {"lblGroupDefFileName", K::FileLabel, "Frame4", "", 240, 360, 3495, 375, F::Large, 29},
    {"cmdReadGroupDefFile", K::Button, "Frame4", "参照", 3840, 360, 615, 375, F::Default, 28},
    {"cmdShowFile(1)", K::Button, "Frame4", "中身を見る", 4680, 360, 1095, 375, F::Default, 37},
    {"Frame5", K::Frame, nullptr, "集計方法", 6360, 240, 2055, 2175, F::Large, 12},
    {"optShori(1)", K::OptionButton, "Frame5", "発着地間移動数", 240, 600, 1695, 375, F::Default, 14},
    {"optShori(0)", K::OptionButton, "Frame5", "流出入", 240, 1320, 1335, 375, F::Default, 13},
    {"cmdStart", K::Button, nullptr, "集計開始", 8640, 2760, 1575, 735, F::LargeBold, 19},
    {"cmdHelp", K::Button, nullptr, "解説", 8880, 3840, 1095, 495, F::Large, 43},
    {"cmdEnd", K::Button, nullptr, "終了", 8880, 4680, 1095, 495, F::Large, 42},
    {"Frame2", K::Frame, nullptr, "処理データセット", 120, 2640, 1815, 5895, F::Large, 2},
    {"lstDataSet", K::List, "Frame2", "", 240, 360, 1335, 3300, F::Default, 3},
    {"cmd_lstDataSetAll(0)", K::Button, "Frame2", "全て選択", 240, 3840, 1335, 375, F::Default, 4},
    {"cmd_lstDataSetAll(1)", K::Button, "Frame2", "選択クリア", 240, 4320, 1335, 375, F::Default, 5},
    {"chkDataSetNameOut", K::CheckBox, "Frame2", "出力時にデータセット名をつける", 120, 5040, 1575, 615, F::Default, 44},
    {"Frame3", K::Frame, nullptr, "発地", 2040, 2640, 3135, 4935, F::Large, 6},
    {"Label1", K::Label, "Frame3", "地区名", 240, 480, 1695, 255, F::Default, 32},
    {"lstOrigin(0)", K::CheckList, "Frame3", "", 240, 720, 2655, 1530, F::Default, 7},
    {"cmdClear(0)", K::Button, "Frame3", "選択クリア", 1680, 2280, 1215, 375, F::Default, 38},
    {"Label3", K::Label, "Frame3", "グループ名", 240, 2640, 1695, 255, F::Default, 34},
    {"lblSelectOrigin", K::Label, "Frame3", "", 720, 2640, 1575, 375, F::Default, 10},
    {"lstOrigin(1)", K::CheckList, "Frame3", "", 240, 2880, 2655, 1530, F::Default, 30},
    {"cmdClear(1)", K::Button, "Frame3", "選択クリア", 1680, 4440, 1215, 375, F::Default, 39},
    {"framShori(1)", K::Frame, nullptr, "着地", 5280, 2640, 3135, 4935, F::Large, 8},
    {"Label2", K::Label, "framShori(1)", "地区名", 240, 480, 1695, 255, F::Default, 33},
    {"lstDestination(0)", K::CheckList, "framShori(1)", "", 240, 720, 2655, 1530, F::Default, 9},
    {"cmdClear(2)", K::Button, "framShori(1)", "選択クリア", 1680, 2280, 1215, 375, F::Default, 40},
    {"Label4", K::Label, "framShori(1)", "グループ名", 240, 2640, 1695, 255, F::Default, 35},
    {"lblSelectDest", K::Label, "framShori(1)", "", 840, 2640, 1575, 375, F::Default, 11},
    {"lstDestination(1)", K::CheckList, "framShori(1)", "", 240, 2880, 2655, 1530, F::Default, 31},
    {"cmdClear(3)", K::Button, "framShori(1)", "選択クリア", 1680, 4440, 1215, 375, F::Default, 41},
    {"framShori(0)", K::Frame, nullptr, "集計値", 5280, 2640, 2655, 2895, F::Large, 15},
    // The inflow-outflow report takes these captions as its headings.
    {"chkShukei(0)", K::CheckBox, "framShori(0)", kInOutValueCaptions[0], 240, 360, 1335, 375, F::Default, 16},
    {"chkShukei(1)", K::CheckBox, "framShori(0)", kInOutValueCaptions[1], 240, 840, 1335, 375, F::Default, 17},
    {"chkShukei(2)", K::CheckBox, "framShori(0)", kInOutValueCaptions[2], 240, 1320, 2295, 375, F::Default, 18},
    {"chkShukei(3)", K::CheckBox, "framShori(0)", kInOutValueCaptions[3], 240, 1800, 1935, 375, F::Default, 20},
    {"chkShukei(4)", K::CheckBox, "framShori(0)", kInOutValueCaptions[4], 240, 2280, 2175, 375, F::Default, 21},
    {"framOD_Val", K::Frame, nullptr, "集計値", 2040, 7680, 6375, 855, F::Default, 22},
    {"chkOD_Val(0)", K::CheckBox, "framOD_Val", kODValueCaptions[0], 360, 360, 1455, 270, F::Default, 23},
    {"chkOD_Val(1)", K::CheckBox, "framOD_Val", kODValueCaptions[1], 2280, 360, 1455, 270, F::Default, 24},
    {"chkOD_Val(2)", K::CheckBox, "framOD_Val", kODValueCaptions[2], 4320, 360, 1455, 270, F::Default, 25},
}};

}  // namespace corvane
