#include "core/formats/group_reader.h"

#include <algorithm>
#include <new>

#include "core/formats/read_file.h"
#include "core/formats/remade_input.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/platform/parallel.h"
#include "core/platform/platform.h"
#include "core/text/line_reader.h"
#include "core/text/name_index.h"
#include "core/text/named_value.h"
#include "core/text/split_fields.h"
#include "core/text/text_output.h"

namespace corvane {
namespace {

void EmptyTable(GroupTable& table) { table = GroupTable(); }

// The marks a table of memberships is kept with: one meaning "member", one
// meaning "not a member".
constexpr std::string_view kYesMarks[] = {"1", "１", "○", "◯", "●", "✓", "✔", "TRUE", "true", "有", "あり"};
constexpr std::string_view kNoMarks[] = {"0", "０", "×", "✕", "-", "－", "ー", "FALSE", "false", "無", "なし"};
// Other single marks of a membership, which a zone → group mapping does
// not hold either.
constexpr std::string_view kOtherMarks[] = {"x", "X", "ｘ", "Ｘ", "*", "＊", "〇", "◎", "レ"};

template <size_t N>
bool OneOf(std::string_view text, const std::string_view (&words)[N]) {
  return std::find(std::begin(words), std::end(words), text) != std::end(words);
}

bool IsMark(std::string_view text) { return OneOf(text, kYesMarks) || OneOf(text, kNoMarks) || OneOf(text, kOtherMarks); }

// A cell without the white space around it: spaces, tabs and full-width
// spaces.
std::string_view TrimCell(std::string_view text) {
  for (;;) {
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
      text.remove_prefix(1);
    } else if (text.substr(0, 3) == "\u3000") {
      text.remove_prefix(3);
    } else if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
      text.remove_suffix(1);
    } else if (text.size() >= 3 && text.substr(text.size() - 3) == "\u3000") {
      text.remove_suffix(3);
    } else {
      return text;
    }
  }
}

// Whether a heading names a label column (the zones' names beside their
// codes): 名称, 名前, name, label, or a heading ending in 名, 名称 or name
// (地区名, ゾーン名称, zone name), after NFKC and ASCII case folding.
bool IsLabelHeading(std::string_view heading) {
  const std::string folded = AsciiLower(platform::NormalizeString(TrimCell(heading)));
  const std::string_view h = folded;
  auto endsWith = [&](std::string_view end) { return h.size() >= end.size() && h.substr(h.size() - end.size()) == end; };
  return h == "名前" || h == "label" || endsWith("名") || endsWith("名称") || endsWith("name");
}

// The distinct membership cells of a table, as far as the marks rule
// needs them: up to a few distinct texts with their counts, and the
// "no" marks among them however many texts there are.
struct MarkTally {
  static constexpr size_t kKept = 8;
  std::vector<std::pair<std::string, int64_t>> Texts;  // in order of first appearance
  bool More = false;                                    // more distinct texts than kKept
  std::vector<std::pair<std::string, int64_t>> NoMarks;

  static void Add(std::vector<std::pair<std::string, int64_t>>& into, std::string_view text, size_t limit, bool* more,
                  int64_t count = 1) {
    for (auto& entry : into) {
      if (entry.first == text) {
        entry.second += count;
        return;
      }
    }
    if (into.size() < limit) {
      into.emplace_back(std::string(text), count);
    } else if (more != nullptr) {
      *more = true;
    }
  }
  void Note(std::string_view cell) {
    const std::string_view text = TrimCell(cell);
    Add(Texts, text, kKept, &More);
    if (OneOf(text, kNoMarks)) Add(NoMarks, text, std::size(kNoMarks), nullptr);
  }
  // Adds the tally of the lines after these. Whenever no more than kKept
  // texts were seen in all, every count is whole, as from one tally.
  void Merge(const MarkTally& later) {
    for (const auto& [text, count] : later.Texts) Add(Texts, text, kKept, &More, count);
    More = More || later.More;
    for (const auto& [text, count] : later.NoMarks) Add(NoMarks, text, std::size(kNoMarks), nullptr, count);
  }
  // The "no" mark that is not a membership: the one of exactly two marks,
  // one "yes" and one "no".
  std::optional<std::string> NotMember() const {
    if (More || Texts.size() != 2) return std::nullopt;
    for (size_t k = 0; k < 2; ++k) {
      if (OneOf(Texts[k].first, kNoMarks) && OneOf(Texts[1 - k].first, kYesMarks)) return Texts[k].first;
    }
    return std::nullopt;
  }
};

// The lines that count, decoded, and where the replaced bytes stood.
struct GroupLines {
  std::vector<std::string> Lines;
  ReplacedTally Replaced;
};

GroupLines ReadLines(const ByteSource& source) {
  GroupLines read;
  source.BeginPass(0, 2);
  const TextFormat format = DetectTextFormat(source);
  source.BeginPass(1, 2);
  LineReader reader(source, format);
  std::string_view line;
  for (int64_t lineNumber = 1; reader.Next(line); ++lineNumber) {
    read.Replaced.Note(static_cast<int64_t>(reader.Replacements()) - read.Replaced.Count, lineNumber);
    // Only a line of zero length is skipped; a line of spaces or commas
    // counts, as header or as a zone with an empty name.
    if (!line.empty()) read.Lines.emplace_back(line);
  }
  return read;
}

// "「A」「B」「C」ほか 4 列" for the notice that names the group columns.
std::string GroupsNamed(const std::vector<std::string>& names) {
  constexpr size_t kShown = 5;
  std::string text;
  for (size_t g = 0; g < names.size() && g < kShown; ++g) text += messages::InBrackets(names[g]);
  if (names.size() > kShown) text += "ほか " + std::to_string(names.size() - kShown) + " 列";
  return text;
}

// Member lines as a zone → group mapping: the distinct texts of the group
// column, in order of first appearance, are the groups, and the zones of
// the first column (each once) their members.
void ReadMapping(const std::vector<std::string>& lines, size_t column, GroupTable& table) {
  std::vector<std::string_view> fields;
  NameIndex groups, zones;
  std::vector<std::vector<size_t>> members;  // per group
  for (size_t k = 1; k < lines.size(); ++k) {
    const int32_t n = SplitFieldViews(lines[k], fields);
    const uint32_t zone = zones.Intern(fields[0]);
    if (static_cast<size_t>(n) <= column || fields[column].empty()) continue;
    const uint32_t group = groups.Intern(fields[column]);
    if (group == members.size()) members.emplace_back();
    members[group].push_back(zone);
  }
  table.GroupZoneNames = zones.Names();
  table.GroupNames = groups.Names();
  table.MemberFlags.assign(table.GroupNames.size(), std::vector<bool>(table.GroupZoneNames.size(), false));
  for (size_t g = 0; g < members.size(); ++g) {
    for (size_t z : members[g]) table.MemberFlags[g][z] = true;
  }
}

// Member lines as a table: `columns` are the fields read as groups, and a
// non-empty field makes its zone a member, except `notMember`.
// Member lines are read in runs of this many, one task each.
constexpr size_t kLinesPerTask = 4096;

size_t LineTasks(const std::vector<std::string>& lines) {
  return lines.size() <= 1 ? 0 : (lines.size() - 1 + kLinesPerTask - 1) / kLinesPerTask;
}

// Calls each(k, fields) for the member lines of task `task`, split.
template <typename Each>
void ForEachMemberLine(const std::vector<std::string>& lines, size_t task, Each each) {
  std::vector<std::string_view> fields;
  const size_t end = std::min(lines.size(), 1 + (task + 1) * kLinesPerTask);
  for (size_t k = 1 + task * kLinesPerTask; k < end; ++k) {
    const int32_t n = SplitFieldViews(lines[k], fields);
    each(k, n, fields);
  }
}

void ReadTable(const std::vector<std::string>& lines, const std::vector<size_t>& columns,
               const std::optional<std::string>& notMember, GroupTable& table) {
  // Each run of lines gives its groups' members (as line numbers), set
  // in the flags once every run is done; only the fields a line has can
  // make it a member, so a long header over short lines costs nothing
  // per group and line.
  const size_t tasks = LineTasks(lines);
  std::vector<std::vector<std::vector<uint32_t>>> members(tasks);
  std::vector<std::vector<std::string_view>> names(tasks);  // into `lines`
  RunTasks(DefaultThreadCount(), tasks, [&](size_t, size_t task) {
    std::vector<std::vector<uint32_t>>& runMembers = members[task];
    runMembers.resize(columns.size());
    ForEachMemberLine(lines, task, [&](size_t k, int32_t n, const std::vector<std::string_view>& fields) {
      // Entry 0 exists even when the line gave no field: a zone with an
      // empty name and no memberships.
      names[task].push_back(fields[0]);
      for (size_t g = 0; g < columns.size() && columns[g] < static_cast<size_t>(n); ++g) {
        const std::string_view cell = fields[columns[g]];
        if (cell.empty() || (notMember && TrimCell(cell) == *notMember)) continue;
        runMembers[g].push_back(static_cast<uint32_t>(k - 1));
      }
    });
  });
  table.GroupZoneNames.reserve(lines.size() - std::min<size_t>(lines.size(), 1));
  for (const std::vector<std::string_view>& run : names) table.GroupZoneNames.insert(table.GroupZoneNames.end(), run.begin(), run.end());
  table.MemberFlags.assign(columns.size(), std::vector<bool>(table.GroupZoneNames.size(), false));
  for (const auto& runMembers : members) {
    for (size_t g = 0; g < runMembers.size(); ++g) {
      for (const uint32_t zone : runMembers[g]) table.MemberFlags[g][zone] = true;
    }
  }
}

}  // namespace

bool ParseGroupLayout(std::string_view name, GroupLayout& layout) {
  static constexpr NamedValue<GroupLayout> kNames[] = {
      {"auto", GroupLayout::Auto},
      {"table", GroupLayout::Table},
      {"mapping", GroupLayout::Mapping},
  };
  return ParseNamedValue(name, kNames, layout);
}

ReadResult ReadGroupDefSource(const ByteSource& source, GroupTable& table, const GroupReadOptions& options) {
  EmptyTable(table);
  try {
    if (std::optional<ReadResult> remade = ReadRemade(source, TabInput::ToCommas, [&](const ByteSource& text) {
          return ReadGroupDefSource(text, table, options);
        })) {
      return *remade;
    }
    GroupLines read = ReadLines(source);
    if (source.ReadError()) {
      EmptyTable(table);
      return ReadResult{ReadStatus::Unreadable, std::string()};
    }
    ReadResult result{ReadStatus::Accepted, std::string()};
    read.Replaced.AppendNotice(NoticeFile::Groups, result.Notices);
    if (read.Lines.empty()) return result;

    // The header: field 0 stands above the zones; a label column beside
    // them (名称, 地区名) is no group.
    std::vector<std::string_view> fields;
    const int32_t n = SplitFieldViews(read.Lines[0], fields);
    std::vector<size_t> columns;
    std::optional<std::string> label;
    for (int32_t k = 1; k < n; ++k) {
      if (k == 1 && IsLabelHeading(fields[1])) {
        label = std::string(fields[1]);
        continue;
      }
      columns.push_back(static_cast<size_t>(k));
    }
    std::vector<std::string> headings;
    for (size_t k : columns) headings.emplace_back(fields[k]);

    // What the membership cells hold.
    // A tally per run of lines, added up in line order.
    struct MarkRun {
      MarkTally Marks;
      int64_t Filled = 0, NotMarks = 0;  // of the only group column
    };
    std::vector<MarkRun> runs(LineTasks(read.Lines));
    RunTasks(DefaultThreadCount(), runs.size(), [&](size_t, size_t task) {
      MarkRun& run = runs[task];
      ForEachMemberLine(read.Lines, task, [&](size_t, int32_t m, const std::vector<std::string_view>& cells) {
        for (size_t g = 0; g < columns.size() && columns[g] < static_cast<size_t>(m); ++g) {
          const std::string_view cell = cells[columns[g]];
          if (cell.empty()) continue;
          run.Marks.Note(cell);
          if (columns.size() == 1) {
            // A cell of white space alone is a membership, no group's name.
            const std::string_view text = TrimCell(cell);
            ++run.Filled;
            if (!text.empty() && !IsMark(text)) ++run.NotMarks;
          }
        }
      });
    });
    MarkTally marks;
    int64_t filled = 0, notMarks = 0;
    for (const MarkRun& run : runs) {
      marks.Merge(run.Marks);
      filled += run.Filled;
      notMarks += run.NotMarks;
    }
    GroupLayout layout = options.Layout;
    if (layout == GroupLayout::Auto) {
      // One group column whose cells are, on most lines, texts other than marks.
      layout = columns.size() == 1 && notMarks * 2 > filled ? GroupLayout::Mapping : GroupLayout::Table;
    }
    if (layout == GroupLayout::Mapping && !columns.empty()) {
      ReadMapping(read.Lines, columns.front(), table);
    } else {
      table.GroupNames = headings;
      const std::optional<std::string> notMember = marks.NotMember();
      ReadTable(read.Lines, columns, notMember, table);
      if (notMember) {
        Notice& notice = result.Notices.emplace_back();
        notice.Kind = NoticeKind::GroupMarks;
        notice.File = NoticeFile::Groups;
        notice.Text = *notMember;
        notice.Member = false;
        for (const auto& [text, count] : marks.Texts) {
          if (text == *notMember) notice.Count = count;
        }
      } else {
        for (const auto& [text, count] : marks.NoMarks) {
          Notice& notice = result.Notices.emplace_back();
          notice.Kind = NoticeKind::GroupMarks;
          notice.File = NoticeFile::Groups;
          notice.Text = text;
          notice.Count = count;
          notice.Member = true;
        }
      }
    }
    if (label) {
      Notice& notice = result.Notices.emplace_back();
      notice.Kind = NoticeKind::GroupColumns;
      notice.File = NoticeFile::Groups;
      notice.Column = *label;
      notice.Text = GroupsNamed(layout == GroupLayout::Mapping ? std::vector<std::string>(headings.begin(), headings.begin() + (headings.empty() ? 0 : 1)) : headings);
    }
    for (int32_t g = 0; g < table.GroupCount(); ++g) {
      if (FilledThroughout(table, g)) AppendGroupEverything(table, g, result.Notices);
    }
    return result;
  } catch (const std::bad_alloc&) {
    EmptyTable(table);
    return ReadResult{ReadStatus::Rejected, std::string(messages::kReadOutOfMemory)};
  }
}

ReadResult ReadGroupDefFile(const std::string& path, GroupTable& table, const GroupReadOptions& options) {
  return ReadFromFile(path, table, [&](const ByteSource& source, GroupTable& target) {
    return ReadGroupDefSource(source, target, options);
  });
}

}  // namespace corvane
