/*
 * Turns recipe JSON into a `Recipe` and back, and handles the paths and file digests a recipe
 * keeps. Reading runs in two stages: the bytes are parsed as JSON, then `FromJson` walks the
 * document through small helpers that throw `SchemaError` with the place reached so far, which
 * `ReadRecipe` turns into its message. Writing leaves out what is empty, and the reader gives the
 * same empty value for a missing key, so the two sides have to change together. A new key also has
 * to join the list given to `OnlyKnownKeys`, or reading refuses it.
 */
#include "core/formats/recipe_file.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "core/messages/messages.h"
#include "core/platform/byte_source.h"
#include "core/platform/file_digest.h"

namespace corvane {
namespace {

using nlohmann::json;

// A recipe that is valid JSON but not of this schema: what is wrong and
// where, as a JSON path ("tables[1].method").
struct SchemaError {
  // Owned text, since the place is put together from temporaries at the throw.
  std::string Where;
  // A view only, so it must point at text that outlives the throw, as the message constants do.
  std::string_view What;
};

// The pointer leads into `object` and lasts only as long as that document. A key that is present
// with a JSON null gives a pointer, not nullptr, so `"sha256": null` is refused as not being text
// rather than taken as left out.
const json* Member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string Text(const json& value, const std::string& where) {
  if (!value.is_string()) throw SchemaError{where, messages::kRecipeNotText};
  return value.get<std::string>();
}

// A missing key and an empty array both give an empty list. A wrong element is named by its index
// from 0, as in "od.options[1]".
std::vector<std::string> Texts(const json* value, const std::string& where) {
  std::vector<std::string> texts;
  if (value == nullptr) return texts;
  if (!value->is_array()) throw SchemaError{where, messages::kRecipeNotTextList};
  for (size_t i = 0; i < value->size(); ++i) texts.push_back(Text((*value)[i], where + "[" + std::to_string(i) + "]"));
  return texts;
}

// Only JSON true and false pass; 0, 1 or "true" is refused rather than converted. `absent` is the
// value for a missing key.
bool Flag(const json* value, bool absent, const std::string& where) {
  if (value == nullptr) return absent;
  if (!value->is_boolean()) throw SchemaError{where, messages::kRecipeNotFlag};
  return value->get<bool>();
}

// Refusing unknown keys catches a misspelt optional key, which would otherwise pass as left out
// and quietly change the table. It also establishes that the value is an object, so callers run it
// before looking up members.
void OnlyKnownKeys(const json& object, std::initializer_list<const char*> keys, const std::string& where) {
  if (!object.is_object()) throw SchemaError{where, messages::kRecipeNotObject};
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == key;
    // At the root `where` is empty and the key stands alone ("foo"); deeper it is joined with a
    // dot ("tables[0].foo").
    if (!known) throw SchemaError{where.empty() ? it.key() : where + "." + it.key(), messages::kRecipeUnknownKey};
  }
}

RecipeInput Input(const json& value, const std::string& where) {
  OnlyKnownKeys(value, {"path", "sha256", "options"}, where);
  const json* path = Member(value, "path");
  if (path == nullptr) throw SchemaError{where + ".path", messages::kRecipeMissing};
  RecipeInput input;
  input.Path = Text(*path, where + ".path");
  if (const json* sha = Member(value, "sha256")) input.Sha256 = Text(*sha, where + ".sha256");
  input.Options = Texts(Member(value, "options"), where + ".options");
  return input;
}

RecipeOutput Output(const json& value, const std::string& where) {
  OnlyKnownKeys(value, {"path", "format", "encoding"}, where);
  const json* path = Member(value, "path");
  if (path == nullptr) throw SchemaError{where + ".path", messages::kRecipeMissing};
  RecipeOutput output;
  output.Path = Text(*path, where + ".path");
  if (const json* format = Member(value, "format")) output.Format = Text(*format, where + ".format");
  if (const json* encoding = Member(value, "encoding")) output.Encoding = Text(*encoding, where + ".encoding");
  return output;
}

RecipeTable Table(const json& value, const std::string& where) {
  OnlyKnownKeys(value,
                {"method", "datasets", "origin_zones", "origin_groups", "dest_zones", "dest_groups", "values",
                 "name_column", "own_zone", "others", "options", "output"},
                where);
  // Starts from the struct's defaults, so a table without "method" passes the check below as "od".
  RecipeTable table;
  if (const json* method = Member(value, "method")) table.Method = Text(*method, where + ".method");
  if (table.Method != "od" && table.Method != "inout" && table.Method != "matrix") {
    throw SchemaError{where + ".method", messages::kRecipeUnknownMethod};
  }
  table.DataSets = Texts(Member(value, "datasets"), where + ".datasets");
  table.OriginZones = Texts(Member(value, "origin_zones"), where + ".origin_zones");
  table.OriginGroups = Texts(Member(value, "origin_groups"), where + ".origin_groups");
  table.DestZones = Texts(Member(value, "dest_zones"), where + ".dest_zones");
  table.DestGroups = Texts(Member(value, "dest_groups"), where + ".dest_groups");
  if (const json* values = Member(value, "values")) {
    if (!values->is_array()) throw SchemaError{where + ".values", messages::kRecipeNotNumberList};
    // Made even for an empty array, so that `"values": []` stays distinct from a missing key,
    // which leaves the optional unset.
    table.Values.emplace();
    for (size_t i = 0; i < values->size(); ++i) {
      const json& box = (*values)[i];
      // The type is tested first, since `get` throws on a value such as a string. Whole numbers 0
      // to 9 pass; 2.0 is refused because JSON parsing makes it a floating-point number.
      if (!box.is_number_integer() || box.get<int64_t>() < 0 || box.get<int64_t>() > 9) {
        throw SchemaError{where + ".values[" + std::to_string(i) + "]", messages::kRecipeNotNumberList};
      }
      table.Values->push_back(box.get<int>());
    }
  }
  table.NameColumn = Flag(Member(value, "name_column"), true, where + ".name_column");
  table.OwnZone = Flag(Member(value, "own_zone"), true, where + ".own_zone");
  table.Others = Flag(Member(value, "others"), false, where + ".others");
  table.Options = Texts(Member(value, "options"), where + ".options");
  if (const json* output = Member(value, "output")) table.Output = Output(*output, where + ".output");
  return table;
}

Recipe FromJson(const json& root) {
  OnlyKnownKeys(root, {"corvane_recipe", "od", "groups", "tables", "output"}, "");
  const json* version = Member(root, "corvane_recipe");
  if (version == nullptr) throw SchemaError{"corvane_recipe", messages::kRecipeMissing};
  if (!version->is_number_integer() || version->get<int64_t>() != kRecipeVersion) {
    throw SchemaError{"corvane_recipe", messages::kRecipeUnknownVersion};
  }
  Recipe recipe;
  const json* od = Member(root, "od");
  if (od == nullptr) throw SchemaError{"od", messages::kRecipeMissing};
  recipe.OD = Input(*od, "od");
  if (const json* groups = Member(root, "groups")) recipe.Groups = Input(*groups, "groups");
  const json* tables = Member(root, "tables");
  // The null test has to come first, as the others follow the pointer. A recipe needs at least one
  // table.
  if (tables == nullptr || !tables->is_array() || tables->empty()) throw SchemaError{"tables", messages::kRecipeNoTable};
  for (size_t i = 0; i < tables->size(); ++i) recipe.Tables.push_back(Table((*tables)[i], "tables[" + std::to_string(i) + "]"));
  if (const json* output = Member(root, "output")) recipe.Output = Output(*output, "output");
  return recipe;
}

// The doubled braces make an object with one member, as the library reads a list of pairs that
// start with a string as an object.
json InputJson(const RecipeInput& input) {
  json value = {{"path", input.Path}};
  if (!input.Sha256.empty()) value["sha256"] = input.Sha256;
  if (!input.Options.empty()) value["options"] = input.Options;
  return value;
}

json OutputJson(const RecipeOutput& output) {
  json value = {{"path", output.Path}};
  if (!output.Format.empty()) value["format"] = output.Format;
  if (!output.Encoding.empty()) value["encoding"] = output.Encoding;
  return value;
}

// The line and column (from 1) of byte `offset` of `text`.
std::string LineAndColumn(std::string_view text, size_t offset) {
  // An error at the end of the text may lie past its last byte; the clamp keeps the scan inside.
  // The column counts bytes, so a three-byte character moves it by three.
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return messages::LineAndColumn(static_cast<int64_t>(line), static_cast<int64_t>(offset - lineStart + 1));
}

// Going through `std::u8string` makes the path read the bytes as UTF-8; a plain `std::string`
// would be taken in the platform's narrow encoding, which on Windows is often not UTF-8.
std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The generic form has forward slashes on Windows too, so the stored paths look the same on each
// platform.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

bool ReadRecipe(const std::string& path, Recipe& recipe, std::string& message) {
  SystemError error;
  const auto source = FileByteSource::Open(path, error);
  std::string text;
  if (source) {
    text.resize(static_cast<size_t>(source->Size()));
    // Cut to the bytes really read, so that a short read leaves no zero padding for the parser.
    text.resize(source->ReadAt(0, text.data(), text.size()));
    // Replaces the error from opening, so the one test below covers both a failed open and a
    // failed read.
    error = source->ReadError();
  }
  if (!source || error) {
    message = messages::CannotOpen(path, SystemErrorText(error));
    return false;
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    message = messages::RecipeNotJson(path, LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0));
    return false;
  }
  try {
    // The assignment happens only once the whole document has passed, so a refused recipe leaves
    // the caller's `recipe` as it was.
    recipe = FromJson(root);
  } catch (const SchemaError& e) {
    message = messages::RecipeNotARecipe(path, e.Where, e.What);
    return false;
  } catch (const json::exception&) {
    message = messages::RecipeNotARecipe(path, "", messages::kRecipeNotObject);
    return false;
  }
  return true;
}

// Keys come out in alphabetical order, not in the order set here, since `json` keeps its objects
// sorted. Bytes that are not valid UTF-8 are replaced in the dump instead of making it throw.
std::string RecipeText(const Recipe& recipe) {
  json root;
  root["corvane_recipe"] = kRecipeVersion;
  root["od"] = InputJson(recipe.OD);
  if (recipe.Groups) root["groups"] = InputJson(*recipe.Groups);
  json tables = json::array();
  for (const RecipeTable& table : recipe.Tables) {
    json value = {{"method", table.Method}};
    if (!table.DataSets.empty()) value["datasets"] = table.DataSets;
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"origin_zones", &table.OriginZones}, {"origin_groups", &table.OriginGroups},
        {"dest_zones", &table.DestZones}, {"dest_groups", &table.DestGroups}};
    for (const auto& [key, list] : lists) {
      if (!list->empty()) value[key] = *list;
    }
    // Tests the optional, not the list, so an empty list is written and read back as one.
    if (table.Values) value["values"] = *table.Values;
    value["name_column"] = table.NameColumn;
    // For other methods these two flags are dropped, and reading the text back gives their
    // defaults.
    if (table.Method == "matrix") {
      value["own_zone"] = table.OwnZone;
      value["others"] = table.Others;
    }
    if (!table.Options.empty()) value["options"] = table.Options;
    if (table.Output) value["output"] = OutputJson(*table.Output);
    tables.push_back(value);
  }
  root["tables"] = tables;
  if (recipe.Output) root["output"] = OutputJson(*recipe.Output);
  // Names stand as they are (UTF-8), not as \u escapes, so that the file
  // reads as it is meant.
  return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string RecipeRelativePath(const std::string& path, const std::string& recipeFolder) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(FsPath(path), error).lexically_normal();
  const std::filesystem::path folder = std::filesystem::absolute(FsPath(recipeFolder), error).lexically_normal();
  // Under different roots, such as two Windows drives, no relative path exists.
  if (file.root_name() != folder.root_name()) return Utf8(file);
  const std::filesystem::path relative = file.lexically_relative(folder);
  // Inside the folder or one step beside it; anything further is absolute,
  // so that moving the recipe with its files keeps them found.
  auto first = relative.begin();
  // With the folder /a/b, /a/b/x.csv gives "x.csv" and /a/x.csv gives "../x.csv", both kept;
  // /x.csv gives "../../x.csv" and is written absolute. The iterator is checked against the end
  // before each look, as the path may have a single part.
  if (relative.empty() || (first != relative.end() && *first == ".." && std::next(first) != relative.end() &&
                           *std::next(first) == "..")) {
    return Utf8(file);
  }
  return Utf8(relative);
}

bool RecipeFileChanged(const RecipeInput& input, const std::string& path) {
  if (input.Sha256.empty()) return false;
  std::string digest;
  SystemError error;
  // The digests are compared as text, letter case included.
  return !platform::Sha256OfFile(path, digest, error) || digest != input.Sha256;
}

std::string RecipeResolvedPath(const std::string& path, const std::string& recipeFolder) {
  const std::filesystem::path file = FsPath(path);
  // These come back exactly as written, without normalising.
  if (file.is_absolute() || recipeFolder.empty()) return path;
  // "../x.csv" in the folder /a/b becomes /a/x.csv. This works on the text alone, so the file need
  // not exist.
  return Utf8((FsPath(recipeFolder) / file).lexically_normal());
}

}  // namespace corvane
