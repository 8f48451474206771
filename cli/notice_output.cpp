/*
 * Turns notices into JSON objects or stderr lines, and writes and frees the JSON trees that
 * commands build. A tree from NoticesJson can be placed in a command's larger one, sent out by
 * WriteJson and emptied by TakeApart. Both notice forms take their wording from NoticeLine or its
 * by-kind counterpart, and nothing is kept between calls.
 */
#include "notice_output.h"

#include <iostream>

#include "commands.h"
#include "texts.h"

namespace corvane::cli {

int WriteJson(const nlohmann::ordered_json& out) {
  // By default dump throws on bytes that are not UTF-8; the replace handler puts U+FFFD there
  // instead. The indent of -1 keeps the output on one line, and false leaves Japanese text
  // unescaped.
  return WriteOutput(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void TakeApart(nlohmann::ordered_json& value) noexcept {
  // Each level's children first, then the level, whose children are then
  // numbers, strings or empty: none of them allocates as it goes.
  if (value.is_array()) {
    auto& array = value.get_ref<nlohmann::ordered_json::array_t&>();
    for (auto& child : array) TakeApart(child);
    array.clear();
  } else if (value.is_object()) {
    auto& object = value.get_ref<nlohmann::ordered_json::object_t&>();
    for (auto& [key, child] : object) TakeApart(child);
    object.clear();
  }
}

nlohmann::ordered_json NoticesJson(const std::vector<Notice>& notices) {
  auto out = nlohmann::ordered_json::array();
  for (const Notice& notice : notices) {
    nlohmann::ordered_json j;
    j["kind"] = NoticeKindId(notice.Kind);
    // Tests whether the field holds a value, not whether that value is nonzero, so a count of 0 is
    // still written.
    auto put = [&](const char* key, const auto& field) {
      if (field) j[key] = *field;
    };
    put("data_set", notice.DataSet);
    put("row", notice.Row);
    put("column", notice.Column);
    put("group", notice.Group);
    put("text", notice.Text);
    put("count", notice.Count);
    put("suggestion", notice.Suggestion);
    put("share", notice.Share);
    put("member", notice.Member);
    put("stored_bytes", notice.StoredBytes);
    put("declared_bytes", notice.DeclaredBytes);
    if (notice.Kind == NoticeKind::ReplacedBytes) j["file"] = notice.File == NoticeFile::OD ? "od" : "groups";
    if (!notice.Places.empty()) {
      // An ordered_json object keeps its members in a vector, so adding a key to `j` may move them
      // and leave `places` dangling. Finish with this reference before setting another key.
      auto& places = j["places"] = nlohmann::ordered_json::array();
      for (const NoticePlace& place : notice.Places) {
        nlohmann::ordered_json p = {{"row", place.Row}, {"column", place.Column}, {"text", place.Text}};
        // A Line of 0 stands for no line to name, and the key is left out.
        if (place.Line > 0) p["line"] = place.Line;
        places.push_back(std::move(p));
      }
    }
    if (!notice.Lines.empty()) j["lines"] = notice.Lines;
    j["message"] = NoticeLine(notice);
    out.push_back(std::move(j));
  }
  return out;
}

void PrintNotices(const std::vector<Notice>& notices, bool all) {
  if (all) {
    for (const Notice& notice : notices) std::cerr << texts::kNoticePrefix << NoticeLine(notice) << "\n";
    return;
  }
  for (const std::string& line : NoticeLinesByKind(notices)) std::cerr << texts::kNoticePrefix << line << "\n";
}

}  // namespace corvane::cli
