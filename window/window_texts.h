// Every text the window shows that is not a control's caption (those stand
// in the control table, window/layout.h): messages, menu items, dialog
// titles and the captions of the smaller windows. The texts of reading and
// of the reports come from the layers below and are shown as they stand.
// "%1", "%2" are filled in where the text is used.
#pragma once

namespace corvane::window_texts {

// The main window.
inline constexpr char kProgramName[] = "Corvane";
inline constexpr char kReportOnClipboard[] = "クリップボードに出力しました。";
// After a read with notices, above the first of them.
inline constexpr char kReadWithNotices[] = "読み込みました。確認してほしい点があります。";
// A read that was accepted, but whose lists ran out of memory; the file is
// forgotten as after a failed read.
inline constexpr char kListsOutOfMemory[] = "メモリが足りないため、一覧を表示できません。";
// A read that ended in an error the readers do not name themselves.
inline constexpr char kReadFailedUnexpectedly[] = "予期しないエラーのため、ファイルを読み込めません。";
inline constexpr char kShowResult[] = "結果を表示";
// The progress box's button that stops a long read.
inline constexpr char kStopRead[] = "中止";
// At the end, when the last report could not be kept on the clipboard.
inline constexpr char kClipboardNotKept[] =
    "クリップボードの集計結果を終了後も残す準備ができませんでした。終了すると、集計結果はクリップボードから消えます。";
// `corvane --keep-clipboard` given a file the program did not make for it.
inline constexpr char kKeeperRefused[] =
    "--keep-clipboard は Corvane が終了時に自分で使うオプションです。"
    "このファイルは Corvane がそのために作ったものではないため、使いません（削除もしていません）。";
inline constexpr char kHelpDocumentName[] = "Corvaneの解説.txt";
inline constexpr char kAbout[] =
    "Corvane バージョン %1\n"
    "OD行列ファイルを集計し、結果をクリップボードに出力します。\n\n"
    "Qt %2 を使用しています。Qt は GNU LGPL バージョン 3 のもとで提供されています"
    "（https://www.qt.io/licensing/）。";

// Choosing an input file: the dialog's title, and its filter for one
// extension, which follows the extension: "csv" + "ファイル" = "csvファイル".
inline constexpr char kOpenDialogTitle[] = "ファイル読み込み";
inline constexpr char kFilterSuffix[] = "ファイル";
// The OD file dialog's other filters, after the csv one.
inline constexpr char kFilterOmx[] = "OMX ファイル (*.omx)";
inline constexpr char kFilterLongTable[] = "縦持ち OD 表 (*.csv *.txt *.tsv)";
// The last filter of both open dialogs.
inline constexpr char kFilterAllFiles[] = "すべてのファイル (*)";
// The second button of a failed read's box when the file looks like a long table.
inline constexpr char kReadAsLongTable[] = "縦持ちの表として読み込む";
// Its reverse: a file chosen as a long table that looks like a matrix file.
inline constexpr char kReadAsMatrixFile[] = "OD行列ファイルとして読み込む";

// 「読み込み設定」: how a long table is read. "%1" the first lines' count,
// "%2" the zones, "%3" the data sets they give.
inline constexpr char kReadSettingsTitle[] = "読み込み設定 - Corvane";
inline constexpr char kReadSettingsHeaderLine[] = "見出しの行:";
inline constexpr char kReadSettingsRoles[] = "各列の使い方を選んでください（先頭の %1 行）。";
inline constexpr char kReadSettingsCounts[] = "先頭 %1 行では地区 %2 個、データセット %3 個になります。";
inline constexpr char kReadSettingsRead[] = "読み込む";
inline constexpr char kReadSettingsCancel[] = "キャンセル";
// The same dialog for an OMX file: the lookup that names the zones (an
// entry shows its first names, "%2"), the matrices read, and what they give.
inline constexpr char kReadSettingsLookup[] = "地区名の対応表:";
inline constexpr char kReadSettingsLookupEntry[] = "%1（%2 …）";
inline constexpr char kReadSettingsLookupUnfit[] = "%1（長さ %2、行列の大きさと違うため使えません）";
inline constexpr char kReadSettingsNoLookup[] = "なし（地区は 1 … %1 の番号）";
inline constexpr char kReadSettingsMatrices[] = "読み込む行列（チェックしたものを、上からの順にデータセットにします）:";
inline constexpr char kReadSettingsMatrixUnfit[] = "%1（数値の行列でないか大きさが違うため読めません）";
inline constexpr char kReadSettingsUp[] = "上へ";
inline constexpr char kReadSettingsDown[] = "下へ";
inline constexpr char kReadSettingsOmxCounts[] = "地区 %1 個、データセット %2 個になります。";
// When a matrix ticked may hold values the read leaves it out for.
inline constexpr char kReadSettingsOmxCountsAtMost[] = "地区 %1 個、データセット %2 個（読めない値を含む行列は除きます）になります。";
inline constexpr char kReadSettingsNoMatrix[] = "読み込む行列を 1 つ以上チェックしてください。";
// The second button of a failed read's box for an OMX file.
inline constexpr char kOpenReadSettings[] = "読み込み設定を開く";
// The ファイル menu's item that opens the dialog again for the file loaded.
inline constexpr char kMenuReadSettings[] = "読み込み設定…";

// The progress box of a long read: the file's name and its size; the bar
// below gives the share done.
inline constexpr char kReadProgress[] = "「%1」（%2 バイト）を読み込んでいます…";

// Opening a document: the message of each failure code.
inline constexpr char kLaunchOutOfResources[] = "メモリまたはリソースが足りません。";
inline constexpr char kLaunchFileNotFound[] = "ファイルが見つかりません。";
inline constexpr char kLaunchPathNotFound[] = "パスが見つかりません。";
inline constexpr char kLaunchAccessDenied[] = "アクセスは拒否されました。";
inline constexpr char kLaunchBadFormat[] = "不正な形式の実行ファイルです。";
inline constexpr char kLaunchAssociationIncomplete[] = "関連付けが不完全です。";
inline constexpr char kLaunchNoAssociation[] = "関連付けが指定されていません。";
inline constexpr char kLaunchFailed[] = "ファイルを開けません。";

// A message too long for its box ends in this line; the whole text is in
// the box's details.
inline constexpr char kMessageCut[] = "……（以下省略。全文は詳細表示のボタンでご覧ください。）";

// The menus.
inline constexpr char kMenuFile[] = "ファイル(&F)";
inline constexpr char kMenuReadODFile[] = "OD行列ファイルを開く…";
inline constexpr char kMenuReadGroupDefFile[] = "グループ定義ファイルを開く…";
inline constexpr char kMenuCloseGroupDefFile[] = "グループ定義ファイルを閉じる";
inline constexpr char kMenuRecentFiles[] = "最近使ったファイル";
inline constexpr char kRecentODFiles[] = "OD行列ファイル";
inline constexpr char kRecentGroupDefFiles[] = "グループ定義ファイル";
inline constexpr char kMenuSaveResult[] = "結果を保存…";
inline constexpr char kMenuEnd[] = "終了";
inline constexpr char kMenuReport[] = "集計(&A)";
inline constexpr char kMenuStart[] = "集計開始";
inline constexpr char kMenuODTable[] = "OD表（行列）をコピー";
inline constexpr char kMenuODTableOwnZone[] = "OD表に自地区内移動数を含める";
inline constexpr char kMenuODTableOthers[] = "OD表に「その他」の行と列を加える";
inline constexpr char kMenuEachArea[] = "エリアごとに集計";
inline constexpr char kMenuCompareBase[] = "比較の基準…";
// The decimals mode: a submenu of the whole numbers and 1 … 6 decimals
// (%1 the count), kept between runs.
inline constexpr char kMenuDecimals[] = "小数の扱い";
inline constexpr char kMenuWholeNumbers[] = "整数に丸める";
inline constexpr char kMenuKeepDecimals[] = "小数を保つ（小数点以下 %1 桁）";
inline constexpr char kMenuView[] = "表示(&V)";
inline constexpr char kMenuFindZones[] = "地区を探す…";
inline constexpr char kMenuMap[] = "地図";
inline constexpr char kMenuReadZoneFile[] = "地区の形を開く…";
inline constexpr char kRecentZoneFiles[] = "地区の形";
inline constexpr char kMenuLastResult[] = "前回の集計結果";
inline constexpr char kMenuHelp[] = "ヘルプ(&H)";
inline constexpr char kMenuHelpDocument[] = "解説";
inline constexpr char kMenuAbout[] = "Corvane について";

// The map window (「地図」) and its zone file (「地区の形」).
inline constexpr char kMapTitle[] = "地図";
inline constexpr char kZoneFileTitle[] = "地区の形を開く";
inline constexpr char kZoneFileFilter[] = "地区の形 (*.geojson *.json *.shp *.gpkg)";
inline constexpr char kZoneFileAll[] = "すべてのファイル (*)";
inline constexpr char kMapDataSet[] = "データセット";
inline constexpr char kMapCut[] = "表示";
inline constexpr char kMapCutTop[] = "上位 N 組";
inline constexpr char kMapCutMin[] = "移動数 X 以上";
inline constexpr char kMapCutShare[] = "移動数の P %";
inline constexpr char kMapFill[] = "塗り";
inline constexpr char kMapFillNone[] = "なし";
inline constexpr char kMapFillInflow[] = "流入数";
inline constexpr char kMapFillOutflow[] = "流出数";
inline constexpr char kMapFillNet[] = "純流入数";
inline constexpr char kMapFillOwn[] = "自地区内の割合";
inline constexpr char kMapWidth[] = "線の太さ";
inline constexpr char kMapWidthSqrt[] = "√移動数";
inline constexpr char kMapWidthLinear[] = "移動数に比例";
inline constexpr char kMapField[] = "照合する列";
inline constexpr char kMapFieldAuto[] = "自動";
inline constexpr char kMapEncoding[] = "文字コード";
inline constexpr char kMapEncodingAuto[] = "自動";
inline constexpr char kMapSave[] = "地図を保存…";
inline constexpr char kMapSaveTitle[] = "地図を保存";
inline constexpr char kMapDefaultName[] = "地図";
inline constexpr char kMapFormatPng[] = "PNG 画像（300 dpi） (*.png)";
inline constexpr char kMapFormatSvg[] = "SVG 画像 (*.svg)";
inline constexpr char kMapFormatPdf[] = "PDF (*.pdf)";
inline constexpr char kMapNothingToSave[] = "保存する地図がありません。地区の形と OD行列ファイルを読み込んでください。";
inline constexpr char kMapNoZones[] = "ファイル → 地区の形を開く… で地区の形のファイルを読み込んでください。";
inline constexpr char kMapNoticePrefix[] = "注意: ";

// Saving a result.
inline constexpr char kSaveDialogTitle[] = "結果を保存";
inline constexpr char kSaveDefaultName[] = "集計結果";
// The save dialog's formats: CSV for Excel (UTF-8 with a byte-order mark),
// CSV in Shift_JIS, and TAB-separated text (UTF-8 with a byte-order mark).
inline constexpr char kSaveFormatXlsx[] = "Excel ブック (*.xlsx)";
inline constexpr char kSaveNoReport[] = "保存する集計結果がありません。";
inline constexpr char kSaveFormatCsvExcel[] = "CSV（Excel 用・UTF-8 BOM 付き） (*.csv)";
inline constexpr char kSaveFormatCsvShiftJis[] = "CSV（Shift_JIS） (*.csv)";
inline constexpr char kSaveFormatTab[] = "タブ区切りテキスト (*.txt)";
// A save that ran out of memory or met an error nothing names (a file that
// cannot be written is told by the core's message, with its path and reason).
inline constexpr char kSaveOutOfMemory[] = "メモリが足りないため、保存できません。";
inline constexpr char kSaveFailedUnexpectedly[] = "予期しないエラーのため、保存できません。";

// Recipes (集計条件ファイル): what made a table, saved and opened again.
// Their access keys stand before the "…", as the menu's other items' do.
inline constexpr char kMenuSaveRecipe[] = "集計条件を保存(&V)…";
inline constexpr char kMenuOpenRecipe[] = "集計条件を開く(&L)…";
inline constexpr char kRecentRecipes[] = "集計条件ファイル";
inline constexpr char kRecipeSaveTitle[] = "集計条件を保存";
inline constexpr char kRecipeOpenTitle[] = "集計条件を開く";
inline constexpr char kRecipeDefaultName[] = "集計条件";
inline constexpr char kRecipeFilter[] = "集計条件ファイル (*.json)";
inline constexpr char kRecipeNoODFile[] = "OD行列ファイルを読み込んでから保存してください。";
// "%1": the option as the recipe gives it.
inline constexpr char kRecipeBadOption[] = "集計条件ファイルの読み込みの設定が読めません: %1";
// The one message after a recipe has been opened: files changed since it
// was saved, and the names they no longer have (each on a line below).
inline constexpr char kRecipeNamesMissing[] = "集計条件の次の名前がファイルにありません。チェックせずにおきます。";
inline constexpr char kRecipeNotApplied[] = "集計条件の次の指定は画面では使えないため、使いませんでした。";
inline constexpr char kRecipeDataSet[] = "データセット";
inline constexpr char kRecipeZone[] = "地区";
inline constexpr char kRecipeGroup[] = "グループ";
inline constexpr char kRecipeBaseDataSet[] = "比較の基準のデータセット";
inline constexpr char kRecipeBaseFile[] = "比較の基準のファイル";
inline constexpr char kRecipeTablesAfterFirst[] = "集計条件ファイルの表は %1 個です。画面には最初の表を設定しました。";

// The base of a comparison: its dialog, and the window's status while
// one is set ("%1" the base data set, "%2" the other file's name).
inline constexpr char kCompareDialogTitle[] = "比較の基準 - Corvane";
inline constexpr char kCompareNone[] = "比較しない";
inline constexpr char kCompareThisFile[] = "このファイルのデータセット";
inline constexpr char kCompareOtherFile[] = "別のファイルのデータセット";
inline constexpr char kCompareChooseFile[] = "参照…";
inline constexpr char kCompareNoOtherFile[] = "（ファイルが選ばれていません）";
inline constexpr char kCompareNoDataSet[] = "このファイルにはデータセットがありません。";
inline constexpr char kCompareStatus[] = "比較の基準: %1";
inline constexpr char kCompareStatusOtherFile[] = "比較の基準: %1（%2）";

// The result view.
inline constexpr char kResultViewTitle[] = "前回の集計結果 - Corvane";
inline constexpr char kCopy[] = "コピー";
inline constexpr char kSave[] = "保存…";
inline constexpr char kClose[] = "閉じる";
// In the status line, once the report or the chosen cells are on the clipboard.
inline constexpr char kCopied[] = "コピーしました";
// The tab of a table whose corner has no heading, numbered from 1.
inline constexpr char kResultTable[] = "表 %1";
// The result view's switch of the shading by value.
inline constexpr char kShading[] = "色分け";

// The zone finder.
inline constexpr char kFinderTitle[] = "地区を探す - Corvane";
inline constexpr char kFinderPlaceholder[] = "地区名・グループ名の一部";
inline constexpr char kFinderName[] = "名前";
inline constexpr char kFinderKind[] = "種類";
inline constexpr char kFinderOrigin[] = "発地";
inline constexpr char kFinderDestination[] = "着地";
inline constexpr char kFinderZone[] = "地区";
inline constexpr char kFinderGroup[] = "グループ";
inline constexpr char kFinderTickOrigins[] = "発地にチェック";
inline constexpr char kFinderTickDestinations[] = "着地にチェック";
inline constexpr char kFinderUntick[] = "チェックを外す";
inline constexpr char kFinderTicked[] = "チェック済み";
inline constexpr char kFinderTypeSomething[] = "名前の一部を入力してください。";
inline constexpr char kFinderFound[] = "%1 件見つかりました。";
inline constexpr char kFinderNotFound[] = "見つかりませんでした。";
// What the buttons act on: every match shown, or the rows chosen among
// them; "%1" is the count, then the button's own caption follows.
inline constexpr char kFinderOnShown[] = "表示中の %1 件を";
inline constexpr char kFinderOnChosen[] = "選択した %1 件を";
inline constexpr char kFinderUntickShown[] = "表示中の %1 件のチェックを外す";
inline constexpr char kFinderUntickChosen[] = "選択した %1 件のチェックを外す";
// The switch of what the matches are: zones, groups or both.
inline constexpr char kFinderBoth[] = "両方";
inline constexpr char kFinderOriginZones[] = "発地・地区名";
inline constexpr char kFinderOriginGroups[] = "発地・グループ名";
inline constexpr char kFinderDestinationZones[] = "着地・地区名";
inline constexpr char kFinderDestinationGroups[] = "着地・グループ名";
inline constexpr char kFinderListCount[] = "%1（%2 件）";

// The help document shown by the program itself.
inline constexpr char kHelpViewerTitle[] = "Corvaneの解説 - Corvane";

}  // namespace corvane::window_texts
