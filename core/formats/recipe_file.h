// Recipes (集計条件ファイル): what makes a table, kept in a small JSON file
// so that the table can be made again when a data set is updated.
//
//   {
//     "corvane_recipe": 1,
//     "od":     {"path": "od.csv", "sha256": "…", "options": ["--od-format", "long"]},
//     "groups": {"path": "groups.csv", "sha256": "…"},
//     "tables": [
//       {"method": "od" | "inout" | "matrix",
//        "datasets": ["2020年"],                     (none: every data set)
//        "origin_zones": […], "origin_groups": […],
//        "dest_zones": […],   "dest_groups": […],
//        "values": [0, 2],                          (od, inout: the value boxes)
//        "name_column": true,
//        "own_zone": true, "others": false,          (matrix)
//        "options": ["--each-area"],                 (further options of corvane-report)
//        "output": {"path": "t.csv", "format": "csv", "encoding": "cp932"}}
//     ],
//     "output": {"path": "all.xlsx"}                 (every table into one workbook)
//   }
//
// The reading options of "od" are corvane-report's (ODInputArgs), the
// decimals mode among them: ["--decimals", "2"] keeps the values' decimals
// and writes every table with two, as the window's 小数を保つ saves it.
//
// Paths are relative to the recipe's folder where they can be; "groups",
// "sha256", "options", "values", "output" and the lists may be left out.
// Zones and groups are named by their text in the lists, so a recipe
// outlives a change of the files' order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane {

inline constexpr int kRecipeVersion = 1;

struct RecipeInput {
  std::string Path;    // as written in the recipe: relative to its folder, or absolute
  std::string Sha256;  // empty when not known
  std::vector<std::string> Options;
};

struct RecipeOutput {
  std::string Path;
  std::string Format;    // "tsv", "csv", "xlsx"; empty: by the path's ending
  std::string Encoding;  // empty: the default for the path
};

struct RecipeTable {
  std::string Method = "od";
  std::vector<std::string> DataSets;
  std::vector<std::string> OriginZones, OriginGroups, DestZones, DestGroups;
  std::optional<std::vector<int>> Values;
  bool NameColumn = true;
  bool OwnZone = true;
  bool Others = false;
  std::vector<std::string> Options;
  std::optional<RecipeOutput> Output;
};

struct Recipe {
  RecipeInput OD;
  std::optional<RecipeInput> Groups;
  std::vector<RecipeTable> Tables;
  std::optional<RecipeOutput> Output;
};

// Reads the recipe at `path`. False with `message` for a file that cannot
// be read, JSON that is not valid (with its line and column) and JSON that
// is not a recipe of this version (with what is wrong and where).
[[nodiscard]] bool ReadRecipe(const std::string& path, Recipe& recipe, std::string& message);

// The recipe as JSON text, two spaces of indent, a LF at the end.
std::string RecipeText(const Recipe& recipe);

// `path` (UTF-8) as a recipe in `recipeFolder` writes it: relative to that
// folder when it lies inside it or beside it, else absolute.
std::string RecipeRelativePath(const std::string& path, const std::string& recipeFolder);

// True when the file at `path` is not the one the recipe saw: its SHA-256
// differs from the one kept, or it cannot be read. False when the recipe
// keeps no SHA-256.
bool RecipeFileChanged(const RecipeInput& input, const std::string& path);

// A path read from a recipe in `recipeFolder`, made usable: relative paths
// are taken from that folder.
std::string RecipeResolvedPath(const std::string& path, const std::string& recipeFolder);

}  // namespace corvane
