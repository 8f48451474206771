// JSON on standard output (dump, check, groups), and notices on the command
// line: as JSON objects (dump, check) and as 「注意: 」 lines on standard
// error (report, matrix).
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "core/notices/notices.h"

namespace corvane::cli {

// {"kind", "data_set", "row", "column", "group", "text", "count",
// "suggestion"}, the fields that do not apply left out; then "file" for
// replaced-bytes, "places" and "lines" where a notice names several, and
// "message", its line of plain Japanese.
nlohmann::ordered_json NoticesJson(const std::vector<Notice>& notices);

// Writes `out` on one line to standard output, bytes that are not UTF-8
// replaced, as WriteOutput does (and gives what it gives).
int WriteJson(const nlohmann::ordered_json& out);

// Frees the tree of `value` from the leaves up, without allocating, and
// leaves it empty. The library frees a tree through a vector of its own,
// which ends the program from a destructor when memory has run out; a tree
// taken apart first leaves it nothing to allocate.
void TakeApart(nlohmann::ordered_json& value) noexcept;

// Takes a tree apart when it goes out of scope, on the way out of a
// command that ends or unwinds (as it does when memory runs out).
class TakenApartAtEnd {
 public:
  explicit TakenApartAtEnd(nlohmann::ordered_json& value) : value_(value) {}
  ~TakenApartAtEnd() { TakeApart(value_); }
  TakenApartAtEnd(const TakenApartAtEnd&) = delete;
  TakenApartAtEnd& operator=(const TakenApartAtEnd&) = delete;

 private:
  nlohmann::ordered_json& value_;
};

// The notices on standard error, each line after 「注意: 」: one line per
// kind (its first notice and 「（ほか N 件）」), or with `all` every notice.
void PrintNotices(const std::vector<Notice>& notices, bool all = false);

}  // namespace corvane::cli
