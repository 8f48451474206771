// corvane-report run RECIPE [--output FILE] [--check] [--strict]: makes the
// tables of a recipe again, each through report or matrix with the options
// the recipe keeps, so that a table comes out as the window made it.
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "core/formats/recipe_file.h"
#include "notice_output.h"
#include "output_options.h"
#include "texts.h"

namespace corvane::cli {
namespace {

// The two paths are optional so that the parser can tell "not given yet" from "given", which is
// how a second recipe or a second --output is refused. The flags carry no such check, so repeating
// --check or --strict changes nothing.
struct RunArgs {
  std::optional<std::string> RecipePath;
  std::optional<std::string> OutputPath;
  bool CheckOnly = false;
  bool Strict = false;
};

// Going through u8string makes std::filesystem read the bytes as UTF-8 instead of the platform's
// narrow encoding, which would garble Japanese folder names on Windows. The result uses forward
// slashes, and a bare file name without a folder gives an empty string.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path();
  const std::u8string text = parent.generic_u8string();
  return std::string(text.begin(), text.end());
}

// Repeats the option before each name, so {"A", "B"} for --dataset becomes --dataset A --dataset
// B. An empty list adds nothing, which leaves the command's default in force.
void AppendList(std::vector<std::string>& args, const char* option, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    args.push_back(option);
    args.push_back(name);
  }
}

// The options of report or matrix that make one table of the recipe,
// written to `output` when it is given.
std::vector<std::string> TableArgs(const Recipe& recipe, const RecipeTable& table, const std::string& odPath,
                                   const std::optional<std::string>& groupPath, const std::optional<RecipeOutput>& output) {
  std::vector<std::string> args{"--od", odPath};
  args.insert(args.end(), recipe.OD.Options.begin(), recipe.OD.Options.end());
  if (groupPath) {
    args.push_back("--groups");
    args.push_back(*groupPath);
  }
  AppendList(args, "--dataset", table.DataSets);
  AppendList(args, "--origin-zone", table.OriginZones);
  AppendList(args, "--origin-group", table.OriginGroups);
  AppendList(args, "--dest-zone", table.DestZones);
  AppendList(args, "--dest-group", table.DestGroups);
  // The matrix command has no --method or --values, so they are added for other methods alone.
  // RunRecipe makes the same comparison when it chooses the command, and the two must agree.
  if (table.Method != "matrix") {
    args.push_back("--method");
    args.push_back(table.Method);
    // Absent and empty differ here: without Values the option is left out and the method's default
    // boxes apply, while an empty list passes --values "" and ticks none. {0, 2} becomes "0,2".
    if (table.Values) {
      std::string boxes;
      for (const int box : *table.Values) {
        if (!boxes.empty()) boxes += ',';
        boxes += std::to_string(box);
      }
      args.push_back("--values");
      args.push_back(boxes);
    }
  } else {
    // The two switches have opposite defaults: own-zone flows are in unless turned off, the other
    // zones are out unless asked for.
    if (!table.OwnZone) args.push_back("--no-own-zone");
    if (table.Others) args.push_back("--others");
  }
  if (!table.NameColumn) args.push_back("--no-name-column");
  args.insert(args.end(), table.Options.begin(), table.Options.end());
  if (output) {
    args.push_back("--output");
    args.push_back(output->Path);
    if (!output->Format.empty()) {
      args.push_back("--format");
      args.push_back(output->Format);
    }
    if (!output->Encoding.empty()) {
      args.push_back("--encoding");
      args.push_back(output->Encoding);
    }
  }
  return args;
}

// The recipe-file-changed notice of an input whose digest the recipe keeps.
void CheckDigest(const RecipeInput& input, const std::string& path, NoticeFile file, std::vector<Notice>& notices) {
  // Records a changed file without stopping; RunRecipe decides after both inputs are checked
  // whether --strict ends the run.
  if (!RecipeFileChanged(input, path)) return;
  Notice notice;
  notice.Kind = NoticeKind::RecipeFileChanged;
  notice.File = file;
  notice.Text = path;
  notices.push_back(notice);
}

}  // namespace

// Parses the arguments, reads the recipe, checks its inputs against their digests, then takes one
// of three ways: check the names, let each table write itself, or keep the tables and write them
// as one file. The first table whose status is not kExitOk ends the run with that status.
int RunRecipe(const std::vector<std::string>& args) {
  RunArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsHelpOption(arg)) return WriteOutput(texts::Help());
    if (arg == "--check") {
      parsed.CheckOnly = true;
    } else if (arg == "--strict") {
      parsed.Strict = true;
    } else if (arg == "--output") {
      if (i + 1 >= args.size()) return UsageError(texts::MissingValue(arg));
      if (parsed.OutputPath) return UsageError(texts::GivenTwice(arg));
      parsed.OutputPath = args[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return UsageError(texts::UnknownOption(arg));
    } else if (parsed.RecipePath) {
      return UsageError(texts::kRunTakesOneRecipe);
    } else {
      parsed.RecipePath = arg;
    }
  }
  if (!parsed.RecipePath) return UsageError(texts::kRunTakesOneRecipe);

  Recipe recipe;
  std::string message;
  if (!ReadRecipe(*parsed.RecipePath, recipe, message)) {
    std::cerr << message;
    return kExitRejected;
  }
  const std::string folder = FolderOf(*parsed.RecipePath);
  const std::string odPath = RecipeResolvedPath(recipe.OD.Path, folder);
  std::optional<std::string> groupPath;
  if (recipe.Groups) groupPath = RecipeResolvedPath(recipe.Groups->Path, folder);

  std::vector<Notice> notices;
  CheckDigest(recipe.OD, odPath, NoticeFile::OD, notices);
  // groupPath is set exactly when recipe.Groups is, so both dereferences hold.
  if (recipe.Groups) CheckDigest(*recipe.Groups, *groupPath, NoticeFile::Groups, notices);
  // Printed before the --strict test so that the reason for the exit is seen, and before any table
  // is made so that nothing has been written by then.
  PrintNotices(notices);
  if (parsed.Strict && !notices.empty()) return kExitRejected;

  if (parsed.CheckOnly) {
    // One list serves every table, so a single message names what is missing across the whole
    // recipe.
    std::vector<std::string> missing;
    for (const RecipeTable& table : recipe.Tables) {
      const int status = RunReportCommand(TableArgs(recipe, table, odPath, groupPath, std::nullopt),
                                          table.Method == "matrix", ReportHooks{nullptr, &missing});
      if (status != kExitOk) return status;
    }
    if (missing.empty()) return kExitOk;
    std::cerr << texts::RecipeNamesMissing(missing);
    return kExitRejected;
  }

  // Every table into one file: the command line's --output, else the
  // recipe's own; otherwise each table to its own output, or all of them
  // one after another on standard output.
  // Paths in the recipe are taken from its folder.
  auto resolved = [&](std::optional<RecipeOutput> output) {
    if (output) output->Path = RecipeResolvedPath(output->Path, folder);
    return output;
  };
  std::optional<RecipeOutput> whole = resolved(recipe.Output);
  // The command line's path is used as typed, not taken from the recipe's folder. Format and
  // encoding are left empty, so those the recipe keeps for its own file do not carry over to this
  // one.
  if (parsed.OutputPath) whole = RecipeOutput{*parsed.OutputPath, "", ""};
  if (!whole || recipe.Tables.size() == 1) {
    for (const RecipeTable& table : recipe.Tables) {
      const std::optional<RecipeOutput> output = whole ? whole : resolved(table.Output);
      const int status = RunReportCommand(TableArgs(recipe, table, odPath, groupPath, output),
                                          table.Method == "matrix", {});
      if (status != kExitOk) return status;
    }
    return kExitOk;
  }
  // Sized before the loop because each command gets a pointer to its element, which growing the
  // vector would invalidate.
  std::vector<KeptReport> kept(recipe.Tables.size());
  for (size_t t = 0; t < recipe.Tables.size(); ++t) {
    const RecipeTable& table = recipe.Tables[t];
    const int status = RunReportCommand(TableArgs(recipe, table, odPath, groupPath, std::nullopt),
                                        table.Method == "matrix", ReportHooks{&kept[t], nullptr});
    if (status != kExitOk) return status;
  }
  const std::string& path = whole->Path;
  OutputChoice choice;
  std::string error;
  std::vector<std::string> formatArgs;
  if (!whole->Format.empty()) formatArgs = {"--format", whole->Format};
  if (!whole->Encoding.empty()) formatArgs.insert(formatArgs.end(), {"--encoding", whole->Encoding});
  for (size_t i = 0; i < formatArgs.size(); ++i) {
    if (TakeOutputOption(formatArgs, i, choice, error) && !error.empty()) return UsageError(error);
  }
  // Text formats: the tables one after another, an empty line between.
  std::string text;
  // The text must be built before the callback below runs, since that moves the tables out of
  // kept.
  for (const KeptReport& report : kept) {
    if (!text.empty()) text += "\r\n";
    text += report.Table->Text();
  }
  // Builds the workbook only when called, and can do so once, as the tables are moved away. The
  // workbook stays in the callback's own state, so it outlives the call that returns its sheets.
  const WorkbookSheets sheets = [&, workbook = std::optional<ReportWorkbook>()]() mutable {
    std::vector<WorkbookTable> tables;
    for (KeptReport& report : kept) tables.push_back(std::move(*report.Table));
    workbook.emplace(std::move(tables), kept.front().Record);
    return workbook->Sheets();
  };
  return WriteTable(path, text, choice, sheets);
}

}  // namespace corvane::cli
