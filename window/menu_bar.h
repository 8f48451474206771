// The menu bar of the main window: ファイル, 集計, 表示 and ヘルプ. Every item
// runs a command that a button or the main window already has; the menus
// add no logic of their own.
#pragma once

namespace corvane {

class MainWindow;

// Fills `window`'s menu bar. Items are found by object name ("actStart").
void BuildMenuBar(MainWindow& window);

}  // namespace corvane
