/*
 * Decides what each column of a delimited text table is read for, from the table's first lines.
 * ReadLongSample decodes those lines and cuts them into cells, and FindLongColumns picks the
 * header among them and gives each header column a role. It does so in a fixed order: header,
 * heading matches, guessed roles, the options laid over the guess, checks, and last the group
 * names joined to the headings. Roles and Headings share one index, the column counted from 0.
 * ColumnReference and ChoiceOfRoles go the other way and turn chosen roles into options for a
 * later FindLongColumns call.
 */
#include "core/formats/long_table_columns.h"

#include <algorithm>
#include <set>

#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "core/text/cell_number.h"
#include "core/text/line_reader.h"
#include "core/text/named_value.h"
#include "core/text/split_fields.h"
#include "core/text/text_output.h"

namespace corvane {
namespace {

// The data lines looked at for what a column holds.
constexpr size_t kLinesLooked = 100;

// None marks a heading that names neither a side nor a data set; such a column is later judged by
// its cells.
enum class Side { None, Origin, Destination, DataSet };
// Plain is a side's word with neither a code nor a name word at its end; beside a code column it
// is taken as the name.
enum class Kind { Plain, Code, Name };

// The defaults mean "not recognised"; Is has a meaning only when Of is a side.
struct HeadingMatch {
  Side Of = Side::None;
  Kind Is = Kind::Plain;
};

// A heading as it is compared: NFKC, trimmed, ASCII letters in lower case.
std::string Folded(std::string_view heading) {
  std::string t = platform::NormalizeString(heading);
  for (char& c : t) {
    // The bytes of multi-byte UTF-8 characters lie outside A to Z, so Japanese text passes through
    // unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const size_t begin = t.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  // The length runs to the last non-blank byte: for "  o " begin and last are both 2, which gives
  // one byte, "o".
  return t.substr(begin, t.find_last_not_of(" \t") + 1 - begin);
}

// The sizes are compared first because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Tries the strictest reading first: the whole heading, then a side's word with a code or name
// word cut off its end, then a side's word at the start. So "origin_code" becomes "origin code",
// loses "code", and the remaining "origin " gives Origin with Code.
HeadingMatch MatchHeading(std::string_view heading) {
  static constexpr std::string_view kOrigins[] = {"発地", "出発地", "発ゾーン", "出発ゾーン", "発地ゾーン", "発", "origin",
                                                  "orig", "from", "o", "origin zone", "o zone", "from zone", "oz"};
  static constexpr std::string_view kDestinations[] = {"着地", "到着地", "着ゾーン", "到着ゾーン", "着地ゾーン", "着",
                                                       "destination", "dest", "to", "d", "destination zone", "dest zone",
                                                       "d zone", "to zone", "dz"};
  static constexpr std::string_view kDataSets[] = {"データセット", "dataset", "data set", "年度", "年次", "シナリオ",
                                                   "scenario"};
  static constexpr std::string_view kCodes[] = {"コード", "code", "cd", "番号", "id"};
  static constexpr std::string_view kNames[] = {"名称", "名", "name"};
  std::string t = Folded(heading);
  // Underscores and hyphens become spaces so that one list entry, "origin zone", also covers
  // origin_zone and origin-zone.
  std::replace(t.begin(), t.end(), '_', ' ');
  std::replace(t.begin(), t.end(), '-', ' ');
  auto in = [](std::string_view word, const auto& words) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
  };
  // A data set word must be the whole heading; "scenario name" is not matched and counts as an
  // ordinary column.
  for (const std::string_view data : kDataSets) {
    if (t == data) return {Side::DataSet, Kind::Plain};
  }
  // Looks up what is left of a heading once its ending is cut off; trailing spaces, dots and one
  // 「・」 are dropped first, so "o." and "発地・" still match.
  auto zone = [&](std::string_view base, Kind kind) -> HeadingMatch {
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
    if (EndsWith(base, "・")) base.remove_suffix(std::string_view("・").size());
    if (in(base, kOrigins)) return {Side::Origin, kind};
    if (in(base, kDestinations)) return {Side::Destination, kind};
    return {};
  };
  if (const HeadingMatch plain = zone(t, Kind::Plain); plain.Of != Side::None) return plain;
  for (const std::string_view code : kCodes) {
    // The heading must be longer than the word, so a bare "code" or "コード" is not taken for a side
    // with nothing before it.
    if (t.size() > code.size() && EndsWith(t, code)) {
      // A remainder that is no side's word does not end the search: "grid" ends in "id", but "gr"
      // is in neither list and the next word is tried.
      if (const HeadingMatch m = zone(std::string_view(t).substr(0, t.size() - code.size()), Kind::Code); m.Of != Side::None) {
        return m;
      }
    }
  }
  for (const std::string_view name : kNames) {
    if (t.size() > name.size() && EndsWith(t, name)) {
      if (const HeadingMatch m = zone(std::string_view(t).substr(0, t.size() - name.size()), Kind::Name); m.Of != Side::None) {
        return m;
      }
    }
  }
  // A side's word with a qualifier after it (発地市区町村コード,
  // 着地ゾーン名, origin_taz): the side, told code or name by its end.
  static constexpr std::pair<std::string_view, Side> kLeads[] = {
      {"発地", Side::Origin},         {"出発地", Side::Origin},        {"着地", Side::Destination},
      {"到着地", Side::Destination},  {"origin ", Side::Origin},       {"orig ", Side::Origin},
      {"destination ", Side::Destination}, {"dest ", Side::Destination},
  };
  // The Latin leads end in a space, so "origin taz" is accepted but "origins" is not.
  for (const auto& [lead, side] : kLeads) {
    if (t.size() <= lead.size() || !t.starts_with(lead)) continue;
    // A Latin word ends the heading as a word of its own (not the "id" of "grid").
    const auto endsIn = [&](const auto& words) {
      return std::any_of(std::begin(words), std::end(words), [&](std::string_view w) {
        // The cast matters where char is signed: the first byte of a Japanese word would be
        // negative there and pass for ASCII.
        const bool latin = static_cast<unsigned char>(w[0]) < 0x80;
        // "origin taz id" has a space before "id" and is a code; "origin grid" has an "r" there
        // and stays Plain. Japanese words need no space before them.
        return EndsWith(t, w) && (!latin || t[t.size() - w.size() - 1] == ' ');
      });
    };
    return {side, endsIn(kCodes) ? Kind::Code : endsIn(kNames) ? Kind::Name : Kind::Plain};
  }
  return {};
}

using Line = std::vector<std::string>;

// Empty cells at the end do not count but those inside do: "a,,b,," has width 3.
size_t Width(const Line& line) {
  size_t n = line.size();
  while (n > 0 && line[n - 1].empty()) --n;
  return n;
}

size_t NonEmpty(const Line& line) {
  return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](const std::string& c) { return !c.empty(); }));
}

// An empty cell is neither number nor text, so gaps in a column do not sway what it is taken for.
bool IsNumber(const std::string& cell) { return !cell.empty() && ParseCellNumber(cell).Shape != CellShape::Text; }

size_t Numbers(const Line& line) { return static_cast<size_t>(std::count_if(line.begin(), line.end(), IsNumber)); }

// A line of nothing but separators is blank too, since all its cells are empty.
bool IsBlank(const Line& line) { return NonEmpty(line) == 0; }

// Whether the lines after `i` (up to three, blank lines aside) are as wide as it.
bool FollowedByAsWide(const LongSample& sample, size_t i) {
  const size_t width = Width(sample.Lines[i]);
  size_t seen = 0;
  for (size_t j = i + 1; j < sample.Lines.size() && seen < 3; ++j) {
    if (IsBlank(sample.Lines[j])) continue;
    // The raw cell count is compared, not Width, so a data line whose last cells are empty still
    // counts as wide enough.
    if (sample.Lines[j].size() < width) return false;
    ++seen;
  }
  // With fewer than three lines to look at, the answer is yes only if the file really ends there;
  // otherwise the sample is too short to tell.
  return seen == 3 || sample.WholeFile;
}

// Data lines may be shorter than the header, so a missing cell reads as empty. The static string
// keeps the returned reference valid.
const std::string& CellOf(const Line& line, size_t c) {
  static const std::string kEmpty;
  return c < line.size() ? line[c] : kEmpty;
}

// A heading line of groups above the header: text only, two cells or
// more, and a group over several columns: an empty cell between two, or
// after the last when the line does not start in the first column
// (「,,通勤,,通学,」, 「発地,着地,通勤,,通学,」; not a title 「OD表,令和2年,人」).
bool IsGroupLine(const Line& line, size_t width) {
  if (NonEmpty(line) < 2 || Numbers(line) > 0) return false;
  // Starting at width means "nothing found"; it stays so when the filled cells all lie beyond the
  // header's width.
  size_t first = width, last = 0;
  for (size_t c = 0; c < width; ++c) {
    if (CellOf(line, c).empty()) continue;
    first = std::min(first, c);
    last = c;
  }
  if (first == width) return false;
  // In 「,,通勤,,通学,」 first is 2 and last is 4, and the empty cell at 3 shows that 通勤 spans two
  // columns.
  for (size_t c = first; c < last; ++c) {
    if (CellOf(line, c).empty()) return true;
  }
  // Without a gap, the line must start after the first column and end before the header does, as
  // when only the last group spans several columns.
  return first > 0 && last + 1 < width;
}

// The column named by an option: its heading as matched, else its number.
bool ResolveColumn(const std::string& name, const LongColumns& columns, size_t& column) {
  // Headings are tried before numbers, so a column headed "2020" can be named by that text. When
  // several columns share the heading, the first is taken.
  const std::string wanted = Folded(name);
  for (size_t c = 0; c < columns.Headings.size(); ++c) {
    if (Folded(columns.Headings[c]) == wanted) {
      column = c;
      return true;
    }
  }
  if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
      wanted.size() < 6) {
    // At most five digits get here, so stoul cannot go out of range. Numbers count from 1: "3"
    // gives index 2, and "0" is refused.
    const size_t number = std::stoul(wanted);
    if (number >= 1 && number <= columns.Roles.size()) {
      column = number - 1;
      return true;
    }
  }
  return false;
}

}  // namespace

// Texts, Ends, ReplacedAfter and Lines get one entry per line in the same order, so one index
// serves all four.
LongSample ReadLongSample(const ByteSource& source, const TextFormat& format, size_t count) {
  LongSample sample;
  LineReader reader(source, format);
  std::string_view line;
  size_t tabbed = 0, commas = 0;
  // The count is tested before Next, so no line beyond the sample is taken from the reader.
  while (sample.Texts.size() < count && reader.Next(line)) {
    sample.Texts.emplace_back(line);
    sample.Ends.push_back(reader.Position());
    sample.ReplacedAfter.push_back(reader.Replacements());
    // A line with both a comma and a TAB counts for the comma.
    if (line.find(',') != std::string_view::npos) {
      ++commas;
    } else if (line.find('\t') != std::string_view::npos) {
      ++tabbed;
    }
  }
  // A tie goes to the comma, as does a sample with neither separator.
  sample.Separator = tabbed > commas ? '\t' : ',';
  sample.WholeFile = reader.AtEnd();
  std::vector<std::string_view> fields;
  // Cutting waits for a second pass because the separator is known only after all the lines are
  // counted.
  for (const std::string& text : sample.Texts) {
    const int32_t n = SplitFieldViews(text, fields, sample.Separator);
    // Only the first n entries belong to this line. They are copied into strings, as the views are
    // reused for the next line.
    sample.Lines.emplace_back(fields.begin(), fields.begin() + n);
  }
  return sample;
}

bool ParseLongLayout(std::string_view name, LongLayout& layout) {
  static constexpr NamedValue<LongLayout> kNames[] = {
      {"auto", LongLayout::Auto},
      {"columns", LongLayout::Columns},
      {"stacked", LongLayout::Stacked},
  };
  return ParseNamedValue(name, kNames, layout);
}

// The table has no "auto"; ZoneKey::Auto is what holds when no key is given.
bool ParseZoneKey(std::string_view name, ZoneKey& key) {
  static constexpr NamedValue<ZoneKey> kNames[] = {
      {"code", ZoneKey::Code},
      {"name", ZoneKey::Name},
  };
  return ParseNamedValue(name, kNames, key);
}

std::string_view LongRoleName(LongRole role) {
  // With no default label, a compiler can warn when a new role has no case here.
  switch (role) {
    case LongRole::Origin: return messages::kRoleOrigin;
    case LongRole::OriginName: return messages::kRoleOriginName;
    case LongRole::Destination: return messages::kRoleDestination;
    case LongRole::DestinationName: return messages::kRoleDestinationName;
    case LongRole::DataSet: return messages::kRoleDataSet;
    case LongRole::Value: return messages::kRoleValue;
    case LongRole::Split: return messages::kRoleSplit;
    case LongRole::Unused:
    case LongRole::RowNumber: break;
  }
  return messages::kRoleUnused;
}

size_t LongColumns::Find(LongRole role) const {
  return static_cast<size_t>(std::find(Roles.begin(), Roles.end(), role) - Roles.begin());
}

std::vector<size_t> LongColumns::All(LongRole role) const {
  std::vector<size_t> out;
  for (size_t c = 0; c < Roles.size(); ++c) {
    if (Roles[c] == role) out.push_back(c);
  }
  return out;
}

// The column must be a valid index into Headings; it is not checked.
std::string ValueColumnName(const LongColumns& columns, size_t column) {
  const std::string& heading = columns.Headings[column];
  return heading.empty() ? messages::ColumnNumber(column + 1) : heading;
}

std::string LongColumnsUsage(const LongColumns& columns) {
  std::string usage;
  for (size_t c = 0; c < columns.Roles.size(); ++c) {
    // The row-number column is passed over, while unused columns are listed so that the reader
    // sees what was left out.
    if (columns.Roles[c] == LongRole::RowNumber) continue;
    if (!usage.empty()) usage += messages::kListSeparator;
    usage += messages::LongColumnUse(LongRoleName(columns.Roles[c]), c + 1, columns.Headings[c]);
  }
  return usage;
}

// On false, columns may be partly filled and only the message is meant for use. Within the
// function, an index equal to width stands for "no such column", which is also what Find gives.
bool FindLongColumns(const LongSample& sample, LongLayout layout, const LongColumnChoice& choice, LongColumns& columns,
                     std::string& message) {
  const std::vector<Line>& lines = sample.Lines;
  columns = LongColumns();
  // The header.
  size_t header = lines.size();
  // A header line given by the options is taken as it is, without the width tests below, but it
  // must lie within the sample and not be blank.
  if (choice.HeaderLine > 0) {
    header = static_cast<size_t>(choice.HeaderLine - 1);
    if (header >= lines.size() || IsBlank(lines[header])) {
      message = messages::LongNoHeaderAt(choice.HeaderLine);
      return false;
    }
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (NonEmpty(lines[i]) >= 3) {
        header = i;
        break;
      }
    }
    // A line above the header with three cells (a title, a note): the
    // wider line after it takes its place when it holds no more numbers
    // and the lines after it are as wide.
    while (header + 1 < lines.size() && Width(lines[header + 1]) > Width(lines[header]) &&
           Numbers(lines[header + 1]) <= Numbers(lines[header]) && FollowedByAsWide(sample, header + 1)) {
      // 「OD表,令和2年,人」 of width 3 gives way to 「発地,着地,男,女」 of width 4. The number test keeps a wider
      // data line from displacing a text header, and the loop can step over several title lines.
      ++header;
    }
    if (header == lines.size()) {
      // No line of three cells: the first that starts with a cell, to say what it lacks.
      for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && !lines[i][0].empty()) {
          header = i;
          break;
        }
      }
    }
    if (header == lines.size()) {
      message = std::string(messages::kLongNoHeader);
      return false;
    }
  }
  const Line& head = lines[header];
  // Only the line directly above the header can be the group line.
  const Line* upper = header > 0 && IsGroupLine(lines[header - 1], Width(head)) ? &lines[header - 1] : nullptr;
  columns.Header = header;
  columns.Top = upper != nullptr ? header - 1 : header;
  columns.FirstData = header + 1;
  columns.Width = Width(head);
  const size_t width = columns.Width;
  columns.Roles.assign(width, LongRole::Unused);
  columns.Headings.resize(width);
  std::vector<HeadingMatch> matches(width);
  for (size_t c = 0; c < width; ++c) {
    const std::string& own = CellOf(head, c);
    // An empty header cell is matched by the group line's cell, so 発地 and 着地 written only in the
    // upper line are still found.
    matches[c] = MatchHeading(!own.empty() || upper == nullptr ? own : CellOf(*upper, c));
    // The upper cell is borrowed only where it was recognised; the value columns get their group
    // names at the end, after the options are resolved.
    columns.Headings[c] = own.empty() && upper != nullptr && matches[c].Of != Side::None ? CellOf(*upper, c) : own;
  }
  // The data lines looked at.
  std::vector<const Line*> data;
  for (size_t i = columns.FirstData; i < lines.size() && data.size() < kLinesLooked; ++i) {
    if (!IsBlank(lines[i])) data.push_back(&lines[i]);
  }
  // True only when there is a filled cell and none of them is a number. A column empty in all the
  // lines looked at is therefore not text, and becomes a value column below.
  auto isText = [&](size_t c) {
    bool any = false;
    for (const Line* line : data) {
      const std::string& cell = CellOf(*line, c);
      if (cell.empty()) continue;
      if (IsNumber(cell)) return false;
      any = true;
    }
    return any;
  };

  const bool byHeadings = layout == LongLayout::Auto;
  size_t rowNumber = width;
  if (byHeadings && width > 0 && !data.empty()) {
    const std::string first = Folded(head[0]);
    bool counting = first.empty() || first == "unnamed: 0";
    const std::string& start = CellOf(*data[0], 0);
    // The first cell sets where the count starts: "0" for 0, 1, 2, anything else for 1, 2, 3.
    const long base = start == "0" ? 0 : 1;
    for (size_t k = 0; counting && k < data.size(); ++k) {
      // The cells are compared as text, so "01" or one skipped number ends the match. Blank lines
      // are not in data and do not disturb the count.
      counting = CellOf(*data[k], 0) == std::to_string(base + static_cast<long>(k));
    }
    if (counting) rowNumber = 0;
  }
  const auto hasSide = [&](Side side) {
    return std::any_of(matches.begin(), matches.end(), [&](const HeadingMatch& m) { return m.Of == side; });
  };
  // Both sides must be recognised; with only one, the roles go by position.
  const bool recognised = byHeadings && hasSide(Side::Origin) && hasSide(Side::Destination);
  if (rowNumber == 0) columns.Roles[0] = LongRole::RowNumber;

  if (!recognised) {
    // By position, as the layout says.
    const bool stacked = layout == LongLayout::Stacked ||
                         (layout == LongLayout::Auto && width > 0 && matches[0].Of == Side::DataSet);
    // In the Auto layout a row-number column shifts every position by one.
    const size_t at = rowNumber == 0 && layout == LongLayout::Auto ? 1 : 0;
    const size_t needed = at + (stacked ? 4 : 3);
    if (width < needed) {
      message = std::string(stacked ? messages::kLongStackedHeaderShort : messages::kLongColumnsHeaderShort);
      return false;
    }
    size_t c = at;
    if (stacked) columns.Roles[c++] = LongRole::DataSet;
    columns.Roles[c++] = LongRole::Origin;
    columns.Roles[c++] = LongRole::Destination;
    // With at 0, a stacked table has its value in column 3 and nothing after it is read; in the
    // other layout every column after the destination is a value.
    for (; c < width; ++c) columns.Roles[c] = !stacked || c == at + 3 ? LongRole::Value : LongRole::Unused;
    // Only Auto falls back on position as a guess; a layout that was asked for is not reported as
    // one.
    columns.Positional = layout == LongLayout::Auto;
  } else {
    // Each side: the code is the zone and the name its label, unless the
    // options say the name.
    for (const Side side : {Side::Origin, Side::Destination}) {
      size_t plain = width, code = width, name = width;
      for (size_t c = 0; c < width; ++c) {
        if (matches[c].Of != side || c == rowNumber) continue;
        // The reference picks the slot for this kind of heading. The first column to fill it keeps
        // it, and later ones are left unused.
        size_t& slot = matches[c].Is == Kind::Code ? code : matches[c].Is == Kind::Name ? name : plain;
        if (slot == width) {
          slot = c;
        } else {
          columns.LeftUnused.push_back(c);
        }
      }
      // A plain heading beside a code column is the name.
      if (code != width && plain != width) {
        // 「発地コード」 beside 「発地」 makes the latter the name; if there is also a 「発地名」, the plain
        // column is left over.
        if (name == width) {
          name = plain;
        } else {
          columns.LeftUnused.push_back(plain);
        }
        plain = width;
      }
      size_t key = code != width ? code : plain;
      size_t label = name;
      // With neither a code nor a plain column, the name itself identifies the zone and there is
      // no label.
      if (key == width) std::swap(key, label);
      // For 「発地コード,発地名」 this makes column 1 the origin, and column 0 keeps the role Unused.
      // Without a name column the code still serves.
      if (choice.Key == ZoneKey::Name && label != width) {
        key = label;
        label = width;
      }
      const bool origin = side == Side::Origin;
      columns.Roles[key] = origin ? LongRole::Origin : LongRole::Destination;
      if (label != width) columns.Roles[label] = origin ? LongRole::OriginName : LongRole::DestinationName;
    }
    for (size_t c = 0; c < width; ++c) {
      if (matches[c].Of == Side::DataSet && columns.Roles[c] == LongRole::Unused && c != rowNumber) {
        if (columns.Find(LongRole::DataSet) == width) {
          columns.Roles[c] = LongRole::DataSet;
        } else {
          columns.LeftUnused.push_back(c);
        }
      }
    }
    for (size_t c = 0; c < width; ++c) {
      if (columns.Roles[c] != LongRole::Unused || matches[c].Of != Side::None) continue;
      // One number among the filled cells is enough: a column holding "-" and 12 is still a value
      // column.
      if (!isText(c)) {
        columns.Roles[c] = LongRole::Value;
        continue;
      }
      columns.LeftUnused.push_back(c);
      std::set<std::string> distinct;
      size_t filled = 0;
      for (const Line* line : data) {
        if (CellOf(*line, c).empty()) continue;
        ++filled;
        distinct.insert(CellOf(*line, c));
      }
      // 通勤, 通学, 通勤 gives three filled cells and two distinct ones, so the column counts as a
      // dimension. Texts that are all different, as remarks tend to be, do not.
      if (filled >= 2 && distinct.size() < filled) columns.Dimensions.push_back(c);
    }
  }

  // The options.
  auto give = [&](const std::string& name, LongRole role) {
    // An option not given succeeds and leaves the guess standing.
    if (name.empty()) return true;
    size_t c = 0;
    if (!ResolveColumn(name, columns, c)) {
      message = messages::LongNoColumn(name, static_cast<int64_t>(header + 1));
      return false;
    }
    // Roles other than Value belong to one column, so the column that held the role before gives
    // it up.
    if (role != LongRole::Value) {
      for (LongRole& r : columns.Roles) {
        if (r == role) r = LongRole::Unused;
      }
    }
    columns.Roles[c] = role;
    // The chosen column must leave this list, because the loop over LeftUnused further down sets
    // each column still in it back to Unused.
    std::erase(columns.LeftUnused, c);
    std::erase(columns.Dimensions, c);
    return true;
  };
  // The whole guess is dropped before the options are applied, so a column they do not name ends
  // up unused.
  if (choice.AllGiven) {
    columns.Roles.assign(width, LongRole::Unused);
    columns.LeftUnused.clear();
    columns.Dimensions.clear();
    columns.Positional = false;
  }
  // Named value columns replace the guessed ones instead of adding to them.
  if (!choice.Values.empty()) {
    for (LongRole& r : columns.Roles) {
      if (r == LongRole::Value) r = LongRole::Unused;
    }
  }
  // The chain stops at the first name that fails, so the message speaks of that one. Where two
  // options name the same column, the later one wins.
  bool ok = give(choice.Origin, LongRole::Origin) && give(choice.Destination, LongRole::Destination) &&
            give(choice.OriginName, LongRole::OriginName) && give(choice.DestinationName, LongRole::DestinationName) &&
            give(choice.DataSet, LongRole::DataSet) && give(choice.SplitBy, LongRole::Split);
  for (const std::string& value : choice.Values) ok = ok && give(value, LongRole::Value);
  if (!ok) return false;
  if (!choice.Empty()) {
    // What the options chose is no guess to report.
    const bool named = !choice.Origin.empty() || !choice.Destination.empty() || choice.AllGiven;
    if (named) columns.Positional = false;
    if (!choice.Values.empty() || choice.AllGiven) columns.LeftUnused.clear();
  }
  // The list was filled side by side, then for data sets, then for text columns, so it needs
  // sorting to be in column order.
  std::sort(columns.LeftUnused.begin(), columns.LeftUnused.end());
  for (const size_t c : columns.LeftUnused) columns.Roles[c] = LongRole::Unused;

  // Checked after the options, since one of them may have taken the only origin or destination
  // column for another role.
  if (columns.Find(LongRole::Origin) == width || columns.Find(LongRole::Destination) == width) {
    message = std::string(messages::kLongColumnsHeaderShort);
    return false;
  }
  if (columns.Find(LongRole::Value) == width) {
    // Read by the headings, the order of the columns is not what is wrong.
    message = std::string(!columns.Positional && layout == LongLayout::Auto ? messages::kLongNoValueColumn
                          : columns.Find(LongRole::DataSet) != width         ? messages::kLongStackedHeaderShort
                                                                             : messages::kLongColumnsHeaderShort);
    return false;
  }
  // The value columns' names, with the group heading above them.
  std::string group;
  for (size_t c = 0; c < width; ++c) {
    if (upper == nullptr) break;
    // A zone, data set or split column ends the group, so its heading does not spread to values
    // beyond it. Unused columns do not end it.
    if (columns.Roles[c] != LongRole::Value && columns.Roles[c] != LongRole::Unused) {
      group.clear();
      continue;
    }
    // An empty upper cell carries on the group to its left: with 「,,通勤,,通学,」 above, columns 2 and
    // 3 both belong to 通勤 and column 4 starts 通学.
    if (!CellOf(*upper, c).empty()) group = CellOf(*upper, c);
    if (columns.Roles[c] != LongRole::Value || group.empty()) continue;
    const std::string& own = CellOf(head, c);
    columns.Headings[c] = own.empty() ? group : group + std::string(messages::kNameJoiner) + own;
  }
  return true;
}

std::string ColumnReference(const LongColumns& columns, size_t column) {
  const std::string& heading = columns.Headings[column];
  // Under a group line the headings have been joined with the group names, but FindLongColumns
  // resolves options before joining them, so only the number would be found again.
  if (columns.Top == columns.Header && !Folded(heading).empty()) {
    const std::string wanted = Folded(heading);
    size_t same = 0;
    for (const std::string& other : columns.Headings) same += Folded(other) == wanted ? 1 : 0;
    // The count includes the column itself, so 1 means that no other heading folds to the same
    // text.
    if (same == 1) return heading;
  }
  return std::to_string(column + 1);
}

LongColumnChoice ChoiceOfRoles(const LongColumns& columns, const std::vector<LongRole>& roles, int64_t headerLine) {
  LongColumnChoice choice;
  // This makes FindLongColumns drop its own guess, so columns without a role here stay unused
  // there.
  choice.AllGiven = true;
  choice.HeaderLine = headerLine;
  // Stops at the shorter of the two lists. If a role other than Value occurs twice, the later
  // column replaces the earlier.
  for (size_t c = 0; c < roles.size() && c < columns.Headings.size(); ++c) {
    const std::string reference = ColumnReference(columns, c);
    switch (roles[c]) {
      case LongRole::Origin: choice.Origin = reference; break;
      case LongRole::OriginName: choice.OriginName = reference; break;
      case LongRole::Destination: choice.Destination = reference; break;
      case LongRole::DestinationName: choice.DestinationName = reference; break;
      case LongRole::DataSet: choice.DataSet = reference; break;
      case LongRole::Split: choice.SplitBy = reference; break;
      case LongRole::Value: choice.Values.push_back(reference); break;
      case LongRole::Unused:
      case LongRole::RowNumber: break;
    }
  }
  return choice;
}

}  // namespace corvane
