// The controls of the main window as data: kind, container, caption,
// position and size in twips (15 twips are one pixel at 96 dpi), font and
// keyboard focus order. The window is built from this table alone.
#pragma once

#include <array>

#include "aggregation/reports.h"

namespace corvane {

// List is the plain list of data sets, while CheckList serves the four tick lists of zones and
// groups. FileLabel is kept apart from Label for the two boxes that hold a file's name. Frame is
// the only kind that other rows name in Inside. As the first enumerator it is also the value a
// zero-initialised row would have, so kControls must not be declared longer than its list of rows.
enum class ControlKind { Frame, Label, FileLabel, Button, OptionButton, CheckBox, List, CheckList };
// Each row names its own font, because a Qt child with none set takes its container's: Frame2 is
// Large, while the list and buttons inside it are Default. LargeBold is used by one control,
// cmdStart.
enum class FontKind { Default, Large, LargeBold };

// The rows of kControls fill these fields by position, so a field added or moved here shifts the
// values of every row. Name must be unique, since the window keeps its controls in a map by name.
// The number in brackets is an index, not the row order: optShori(1) stands before optShori(0).
// Positions add up through the container: cmdShowFile(0) is at 4680 inside Frame1, itself at 120,
// so it lies 4800 twips, or 320 pixels, from the window's left edge. Tab uses each number from 0
// to 45 once.
struct ControlLayout {
  const char* Name;
  ControlKind Kind;
  const char* Inside;  // the frame that holds it, or nullptr for the window
  const char* Caption;
  int Left, Top, Width, Height;  // twips, from the container's outer corner
  FontKind Font;
  int Tab;  // position in the focus order, over all controls
};

// Every measure in the table is a multiple of 15, so conversion to whole pixels leaves no
// remainder: 375 gives 25. A value such as 380 would lose 5 twips in an integer division.
inline constexpr int kTwipsPerPixel = 15;
// This is 692 pixels. The rightmost control, cmdStart, ends at 8640 + 1575 = 10215, which leaves
// 165 twips, or 11 pixels, free beside it.
inline constexpr int kClientWidthTwips = 10380;
// This is 577 pixels, without the menu bar and status line, whose heights the main window adds to
// the form's. Frame2 and framOD_Val both end at 8535, leaving 120 twips, or 8 pixels, below them.
// framShori(0) and framShori(1) start at the same point and would overlap, so only one of them can
// be in view at a time.
inline constexpr int kClientHeightTwips = 8655;


// Containers stand before the controls inside them.
inline constexpr std::array<ControlLayout, 46> kControls = {{
    {"Frame1", ControlKind::Frame, nullptr, "OD行列ファイル", 120, 240, 6015, 975, FontKind::Large, 0},
    {"lblODFileName", ControlKind::FileLabel, "Frame1", "", 240, 360, 3495, 375, FontKind::Large, 1},
    {"cmdReadODFile", ControlKind::Button, "Frame1", "参照", 3840, 360, 615, 375, FontKind::Default, 26},
    {"cmdShowFile(0)", ControlKind::Button, "Frame1", "中身を見る", 4680, 360, 1095, 375, FontKind::Default, 36},
    {"Frame4", ControlKind::Frame, nullptr, "グループ定義ファイル", 120, 1440, 6015, 975, FontKind::Large, 27},
    {"lblGroupDefFileName", ControlKind::FileLabel, "Frame4", "", 240, 360, 3495, 375, FontKind::Large, 29},
    {"cmdReadGroupDefFile", ControlKind::Button, "Frame4", "参照", 3840, 360, 615, 375, FontKind::Default, 28},
    {"cmdShowFile(1)", ControlKind::Button, "Frame4", "中身を見る", 4680, 360, 1095, 375, FontKind::Default, 37},
    {"Frame5", ControlKind::Frame, nullptr, "集計方法", 6360, 240, 2055, 2175, FontKind::Large, 12},
    {"optShori(1)", ControlKind::OptionButton, "Frame5", "発着地間移動数", 240, 600, 1695, 375, FontKind::Default, 14},
    {"optShori(0)", ControlKind::OptionButton, "Frame5", "流出入", 240, 1320, 1335, 375, FontKind::Default, 13},
    // 流出入 with each ticked origin entry an area of its own.
    {"chkEachArea", ControlKind::CheckBox, "Frame5", "エリアごとに集計", 240, 1740, 1755, 375, FontKind::Default, 45},
    {"cmdStart", ControlKind::Button, nullptr, "集計開始", 8640, 2760, 1575, 735, FontKind::LargeBold, 19},
    {"cmdHelp", ControlKind::Button, nullptr, "解説", 8880, 3840, 1095, 495, FontKind::Large, 43},
    {"cmdEnd", ControlKind::Button, nullptr, "終了", 8880, 4680, 1095, 495, FontKind::Large, 42},
    {"Frame2", ControlKind::Frame, nullptr, "処理データセット", 120, 2640, 1815, 5895, FontKind::Large, 2},
    {"lstDataSet", ControlKind::List, "Frame2", "", 240, 360, 1335, 3300, FontKind::Default, 3},
    {"cmd_lstDataSetAll(0)", ControlKind::Button, "Frame2", "全て選択", 240, 3840, 1335, 375, FontKind::Default, 4},
    {"cmd_lstDataSetAll(1)", ControlKind::Button, "Frame2", "選択クリア", 240, 4320, 1335, 375, FontKind::Default, 5},
    {"chkDataSetNameOut", ControlKind::CheckBox, "Frame2", "出力時にデータセット名をつける", 120, 5040, 1575, 615, FontKind::Default, 44},
    {"Frame3", ControlKind::Frame, nullptr, "発地", 2040, 2640, 3135, 4935, FontKind::Large, 6},
    {"Label1", ControlKind::Label, "Frame3", "地区名", 240, 480, 1695, 255, FontKind::Default, 32},
    {"lstOrigin(0)", ControlKind::CheckList, "Frame3", "", 240, 720, 2655, 1530, FontKind::Default, 7},
    {"cmdClear(0)", ControlKind::Button, "Frame3", "選択クリア", 1680, 2280, 1215, 375, FontKind::Default, 38},
    {"Label3", ControlKind::Label, "Frame3", "グループ名", 240, 2640, 1695, 255, FontKind::Default, 34},
    {"lblSelectOrigin", ControlKind::Label, "Frame3", "", 720, 2640, 1575, 375, FontKind::Default, 10},
    {"lstOrigin(1)", ControlKind::CheckList, "Frame3", "", 240, 2880, 2655, 1530, FontKind::Default, 30},
    {"cmdClear(1)", ControlKind::Button, "Frame3", "選択クリア", 1680, 4440, 1215, 375, FontKind::Default, 39},
    {"framShori(1)", ControlKind::Frame, nullptr, "着地", 5280, 2640, 3135, 4935, FontKind::Large, 8},
    {"Label2", ControlKind::Label, "framShori(1)", "地区名", 240, 480, 1695, 255, FontKind::Default, 33},
    {"lstDestination(0)", ControlKind::CheckList, "framShori(1)", "", 240, 720, 2655, 1530, FontKind::Default, 9},
    {"cmdClear(2)", ControlKind::Button, "framShori(1)", "選択クリア", 1680, 2280, 1215, 375, FontKind::Default, 40},
    {"Label4", ControlKind::Label, "framShori(1)", "グループ名", 240, 2640, 1695, 255, FontKind::Default, 35},
    {"lblSelectDest", ControlKind::Label, "framShori(1)", "", 840, 2640, 1575, 375, FontKind::Default, 11},
    {"lstDestination(1)", ControlKind::CheckList, "framShori(1)", "", 240, 2880, 2655, 1530, FontKind::Default, 31},
    {"cmdClear(3)", ControlKind::Button, "framShori(1)", "選択クリア", 1680, 4440, 1215, 375, FontKind::Default, 41},
    {"framShori(0)", ControlKind::Frame, nullptr, "集計値", 5280, 2640, 2655, 2895, FontKind::Large, 15},
    // The inflow-outflow report takes these captions as its headings.
    {"chkShukei(0)", ControlKind::CheckBox, "framShori(0)", kInOutValueCaptions[0], 240, 360, 1335, 375, FontKind::Default, 16},
    {"chkShukei(1)", ControlKind::CheckBox, "framShori(0)", kInOutValueCaptions[1], 240, 840, 1335, 375, FontKind::Default, 17},
    {"chkShukei(2)", ControlKind::CheckBox, "framShori(0)", kInOutValueCaptions[2], 240, 1320, 2295, 375, FontKind::Default, 18},
    {"chkShukei(3)", ControlKind::CheckBox, "framShori(0)", kInOutValueCaptions[3], 240, 1800, 1935, 375, FontKind::Default, 20},
    {"chkShukei(4)", ControlKind::CheckBox, "framShori(0)", kInOutValueCaptions[4], 240, 2280, 2175, 375, FontKind::Default, 21},
    {"framOD_Val", ControlKind::Frame, nullptr, "集計値", 2040, 7680, 6375, 855, FontKind::Default, 22},
    {"chkOD_Val(0)", ControlKind::CheckBox, "framOD_Val", kODValueCaptions[0], 360, 360, 1455, 270, FontKind::Default, 23},
    {"chkOD_Val(1)", ControlKind::CheckBox, "framOD_Val", kODValueCaptions[1], 2280, 360, 1455, 270, FontKind::Default, 24},
    {"chkOD_Val(2)", ControlKind::CheckBox, "framOD_Val", kODValueCaptions[2], 4320, 360, 1455, 270, FontKind::Default, 25},
}};

}  // namespace corvane
