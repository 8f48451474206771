// Every text of corvane-report's own, in one place: the help, the usage
// errors and the output failure. The messages of reading and of the reports
// come from the layers below and are printed as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/system_error.h"

namespace corvane::cli::texts {

// The whole help text, in Japanese and English.
const char* Help();

// The line after every usage error.
inline constexpr char kSeeHelp[] = "使い方は corvane-report --help をご覧ください。 (See corvane-report --help.)";
inline constexpr char kProgramPrefix[] = "corvane-report: ";

inline constexpr char kNoCommand[] = "コマンドがありません。 (No command given.)";
std::string UnknownCommand(std::string_view command);
inline constexpr char kDumpTakesOneFile[] = "dump には OD行列ファイルをひとつ指定してください。 (dump takes one OD_FILE.)";
inline constexpr char kConvertTakesTwoFiles[] =
    "convert には読み込むファイルと書き出すファイルを指定してください。 (convert takes IN and OUT.)";
inline constexpr char kConvertTo[] =
    "--to は csv、omx、xlsx、long のどれかをひとつ指定してください。 (--to is csv, omx, xlsx or long, given once.)";
inline constexpr char kWorkbookNeedsOutput[] =
    "Excel ブックは --output のファイルにだけ書けます。 (An xlsx workbook needs --output FILE.)";
inline constexpr char kWorkbookHasNoEncoding[] =
    "Excel ブックには --encoding を指定できません。 (--encoding is for text output.)";
inline constexpr char kOmxHasNoEncoding[] =
    "OMX ファイルには --encoding を指定できません。 (--encoding is for CSV output.)";
inline constexpr char kConvertHasNoFormat[] =
    "convert に --format はありません。OD行列ファイルはカンマ区切りです。 (convert writes CSV; no --format.)";
inline constexpr char kGroupsTakesOneFile[] =
    "groups にはグループ定義ファイルをひとつ指定してください。 (groups takes one GROUP_FILE.)";

// The options of `report`.
std::string UnknownOption(std::string_view option);
std::string MissingValue(std::string_view option);
std::string GivenTwice(std::string_view option);
std::string UnknownMethod(std::string_view value);
std::string UnknownEncoding(std::string_view value);
std::string UnknownFormat(std::string_view value);
std::string UnknownODFormat(std::string_view value);
std::string UnknownLongLayout(std::string_view value);
std::string UnknownGroupLayout(std::string_view value);
std::string UnknownZoneKey(std::string_view value);
std::string NotALineNumber(std::string_view value);
std::string BadMaxMemory(std::string_view value);
std::string BadDecimals(std::string_view value);
// After the message that a store would take more memory than the budget.
inline constexpr char kRaiseMaxMemory[] =
    "corvane-report では --max-memory で上限を変えられます（既定はこのコンピューターのメモリの半分）。\r\n";
// An output that would not fit: as `form` (「CSV」, 「JSON」, …) it takes
// `needed` bytes of memory while `budget` may be used; then the way out.
std::string OutputOverMemory(std::string_view form, uint64_t zones, uint64_t dataSets, uint64_t needed,
                             uint64_t budget);
// A workbook whose sheets would be larger than Excel's.
std::string OverSheetLimits(uint64_t rows, uint64_t cols);
// After the message that a store would take more memory than the budget.
inline constexpr char kReadAsLongTable[] = "corvane-report では --od-format long で読み込めます。\r\n";
inline constexpr char kODFileRequired[] = "--od で OD行列ファイルを指定してください。 (--od OD_FILE is required.)";
std::string NotAValueBox(std::string_view item, size_t boxes);
std::string NoDataSetAt(std::string_view index, size_t dataSets);
std::string NoDataSetNamed(std::string_view name);
// A comparison's options.
inline constexpr char kCompareShowAlone[] =
    "--compare-show は --compare-dataset か --compare-od と指定してください。 (--compare-show needs a comparison.)";
inline constexpr char kEachAreaIsInOut[] =
    "--each-area は --method inout（流出入）のときに指定してください。 (--each-area is for --method inout.)";
std::string NotABlock(std::string_view item);
// `name` empty: the second file has no data set at all.
std::string NoBaseDataSet(std::string_view name);
// map's own options.
inline constexpr char kMapOutputRequired[] =
    "--output で地図のファイル（.png、.svg、.pdf）を指定してください。 (--output map.svg|png|pdf is required.)";
inline constexpr char kZonesRequired[] =
    "--zones で地区の形のファイルを指定してください。 (--zones ZONE_FILE is required.)";
inline constexpr char kMapProgram[] = "corvane-report-map";
std::string MapProgramMissing();
inline constexpr char kMapNoDataSet[] = "地図にするデータセットがありません。 (No data set to map.)";
std::string UnknownMapChoice(std::string_view option, std::string_view value, std::string_view choices);
inline constexpr char kZone[] = "地区";
inline constexpr char kGroup[] = "グループ";
// `what` is kZone or kGroup.
std::string NotInTheList(std::string_view what, std::string_view name);
// 地区「X」: one entry of a list of names a recipe's files no longer have.
std::string NamedEntry(std::string_view what, std::string_view name);
std::string RecipeNamesMissing(const std::vector<std::string>& entries);
inline constexpr char kRunTakesOneRecipe[] =
    "run には集計条件ファイルをひとつ指定してください。 (run takes one RECIPE file.)";

// Before each notice of a read on standard error.
inline constexpr char kNoticePrefix[] = "注意: ";

// An exception no command foresaw.
inline constexpr char kUnexpectedError[] = "予期しないエラーが起きました。";

// Standard output, where a message names the output.
inline constexpr char kStandardOutput[] = "標準出力";

// "出力を書き込めません。", then on the next line the output (a path, or
// kStandardOutput) and the reason for `error`, each line ending in CR LF
// as the messages of reading do.
std::string CannotWrite(std::string_view output, SystemError error);

}  // namespace corvane::cli::texts
