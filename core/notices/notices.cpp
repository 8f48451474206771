/*
 * Turns oddities found while reading an OD table and its zone groups into Notice records, and
 * those records into lines of text for a person. CellTally and LineTally count cells and lines and
 * keep places; AppendTallyNotices and LineTally::AppendNotice later make notices of them, while
 * the name and group checks work straight from a filled store. NoticesForReading reorders and
 * merges a list of notices, and NoticeLine words a single one for the functions that join lines.
 * Rounding shifts travel as whole billionths from the tally to their text. The name checks share
 * two comparison forms, LooseForm and NearForm.
 */
#include "core/notices/notices.h"
#include "core/notices/zone_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"
#include "core/text/name_index.h"
#include "core/text/text_output.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

// One element per character, so that OneEditApart counts a kanji of three bytes as a single edit.
// As in the other decoding loops here, progress rests on DecodeUtf8 giving a length of at least
// one, even for a broken byte.
std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8(s, i);
    out += c.Code;
    i += c.Length;
  }
  return out;
}

// White space a name can carry at an end without anyone seeing it.
bool IsBlank(char32_t c) {
  // The range from U+2000 takes in the zero-width space U+200B, and U+FEFF is the byte order mark,
  // so characters of no width are trimmed like spaces.
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Characters that show nothing, or nothing that tells them apart.
bool IsInvisible(char32_t c) {
  // The plain space and the full-width space U+3000 are left out on purpose of this set:
  // VisibleName has its own marks for them, and plain spaces inside a name stay as they are.
  return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x00AD || c == 0x034F || c == 0x115F || c == 0x1160 ||
         c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

// Returns a view into the argument, so the caller's text must outlive the result. A text of
// nothing but blanks gives an empty view.
std::string_view TrimBlank(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end) {
    const Utf8Char c = DecodeUtf8(s, begin);
    if (!IsBlank(c.Code)) break;
    begin += c.Length;
  }
  // UTF-8 can't be decoded backwards, so each round steps back over continuation bytes (10xxxxxx)
  // to a lead byte and decodes forward from there.
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const Utf8Char c = DecodeUtf8(s, start);
    // The decoded character must end exactly at the current end. With stray continuation bytes it
    // would not, and cutting there would drop bytes that are not blank.
    if (!IsBlank(c.Code) || start + c.Length != end) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// Trimming can only shorten a name, so comparing sizes is enough. A name made up wholly of blanks
// counts as padded, an empty one does not.
bool IsPadded(std::string_view name) { return !name.empty() && TrimBlank(name).size() != name.size(); }

// Exactly one insertion, deletion or substitution apart.
bool OneEditApart(const std::u32string& a, const std::u32string& b) {
  const std::u32string& longer = a.size() >= b.size() ? a : b;
  const std::u32string& shorter = a.size() >= b.size() ? b : a;
  // The unsigned subtraction can't wrap, because the longer text is always on the left.
  if (longer.size() - shorter.size() > 1) return false;
  size_t i = 0;
  while (i < shorter.size() && longer[i] == shorter[i]) ++i;
  // Here i is the length of the common start. With equal lengths the one edit can only be a
  // substitution, so both sides skip a character and the rest must match. Two swapped neighbours
  // are two substitutions and fail.
  if (longer.size() == shorter.size()) {
    if (i == shorter.size()) return false;  // equal
    return std::equal(longer.begin() + static_cast<std::ptrdiff_t>(i) + 1, longer.end(),
                      shorter.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
  // The longer text has one character extra at i, so only that side skips it. For 中央区 and 中央, i is
  // 2, both rests are empty and the answer is true.
  return std::equal(longer.begin() + static_cast<std::ptrdiff_t>(i) + 1, longer.end(),
                    shorter.begin() + static_cast<std::ptrdiff_t>(i));
}

// The comparison form of a name: NFKC, then without white space.
std::string LooseForm(std::string_view name) {
  const std::string normal = platform::NormalizeString(name);
  std::string out;
  for (size_t i = 0; i < normal.size();) {
    const Utf8Char c = DecodeUtf8(normal, i);
    // Blanks inside the name go as well as those at its ends, so 「中央 区」 and 「中央区」 have one form.
    // Case is kept; callers that want it folded apply AsciiLower afterwards.
    if (!IsBlank(c.Code)) out.append(normal, i, c.Length);
    i += c.Length;
  }
  return out;
}

// Whether NFKC leaves the name as it is for certain, without asking the
// system: ASCII, hiragana, katakana (without the few compatibility forms)
// and the unified ideographs, which cover most zone names and keep the
// check off the read's time.
bool SurelyNfkc(std::string_view name) {
  for (size_t i = 0; i < name.size();) {
    const Utf8Char decoded = DecodeUtf8(name, i);
    const char32_t c = decoded.Code;
    // The gaps in the ranges matter: U+309B, U+30FB and U+30FF lie outside them and send the name
    // to the full normalisation. A false answer costs time, whereas a wrong true would let
    // NearForm miss equal names.
    const bool stable = c < 0x80 || (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) ||
                        (c >= 0x30FC && c <= 0x30FE) || (c >= 0x4E00 && c <= 0x9FFF);
    if (!stable) return false;
    i += decoded.Length;
  }
  return true;
}

// An empty text is not a number here, which NearForm relies on when it subtracts one from the
// size.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The form in which near-duplicate zones are equal: NFKC, trimmed, a
// trailing ".0" after digits dropped, and the leading zeros of an
// all-digit text.
std::string NearForm(std::string_view name) {
  std::string form = SurelyNfkc(name) ? std::string(name) : platform::NormalizeString(name);
  form = std::string(TrimBlank(form));
  // The digits are tested before the cut, so 「12.0」 becomes 「12」 while 「v1.0」 stays whole. This
  // runs before the zeros are dropped, since 「007.0」 is all digits only once its ending is gone;
  // it ends up as 「7」.
  if (form.size() > 2 && form.compare(form.size() - 2, 2, ".0") == 0 && AllDigits(std::string_view(form).substr(0, form.size() - 2))) {
    form.resize(form.size() - 2);
  }
  if (AllDigits(form)) {
    // At least one digit stays. For 「000」 the search gives npos, the minimum is 2, and 「0」 is
    // left.
    const size_t zeros = std::min(form.find_first_not_of('0'), form.size() - 1);
    form.erase(0, zeros);
  }
  return form;
}

}  // namespace

// Splits a name such as 「0101_中央」 into its digits and the text after a separator. Both results are
// views into the name. A bare code like 「0101」 returns false although code has been set, so
// callers must go by the return value. Digits with only marks or blanks around them, such as
// 「'0101」 or 「12 」, return true with an empty rest.
bool SplitCodeForm(std::string_view name, std::string_view& code, std::string_view& rest) {
  size_t i = 0;
  bool around = false;
  while (i < name.size() && (name[i] == ' ' || name[i] == '\t' || name[i] == ':' || name[i] == '#' || name[i] == '\'')) {
    ++i;
    around = true;
  }
  const size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  // There must be at least one digit after the leading marks; code and rest are still untouched at
  // this point.
  if (i == digits) return false;
  code = name.substr(digits, i - digits);
  rest = {};
  size_t end = name.size();
  // The scan stops at the end of the digits, so trailing blanks can't eat into the code. It also
  // makes 「12 」 end right after its digits instead of looking like a separator with nothing behind
  // it.
  while (end > i && (name[end - 1] == ' ' || name[end - 1] == '\t')) {
    --end;
    around = true;
  }
  if (i == end) return around;
  // A separator, then the name.
  const char c = name[i];
  // A separator needs something after it: 「0101_」 is not a code form, 「0101_A」 is. Digits that run
  // straight into letters, as in 「12A」, fail here too.
  if ((c != '_' && c != ' ' && c != ':' && c != '-') || i + 1 >= end) return false;
  size_t start = i + 1;
  while (start < end && (name[start] == ' ' || name[start] == '\t')) ++start;
  rest = name.substr(start, end - start);
  return true;
}

namespace {

bool IsCodeForm(std::string_view name) {
  std::string_view code, rest;
  return SplitCodeForm(name, code, rest);
}

// The first cell of a cells' notice, and whether there are more.
std::string FirstCell(const Notice& notice) {
  if (notice.Places.empty()) return {};
  const NoticePlace& place = notice.Places.front();
  // A positive line number means the cell is told by its line in the file; otherwise it is told by
  // row and column.
  if (place.Line > 0) return messages::NoticeLineCell(place.Line, place.Text);
  return messages::NoticeCell(place.Row, place.Column, place.Text);
}

// The lines a notice names: "12 行目、40 行目".
std::string LinesNamed(const Notice& notice) {
  std::string lines;
  for (size_t k = 0; k < notice.Lines.size(); ++k) {
    if (k > 0) lines += messages::kListSeparator;
    lines += messages::LineNumber(notice.Lines[k]);
  }
  return lines;
}

// Compares the full count with the number of examples in the line. A notice without a count has no
// more to tell.
bool More(const Notice& notice, size_t shown) { return notice.Count.value_or(0) > static_cast<int64_t>(shown); }

// Declared ahead so that NoticeLine can call it. The definition further down is in the same
// unnamed namespace, reopened, so both are one function.
std::string LineOf(const Notice& notice);

}  // namespace

bool IsTotalWord(std::string_view text) {
  // Every total word holds 計, 数 or 体, or is Latin (half or full width);
  // other names need no normalising, which costs more than the rest.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // EF BC and EF BD are the first two bytes of the full-width Latin letters, so full-width TOTAL
  // passes this filter. A word added to the lists below must hold one of these marks or be ASCII,
  // or it will never be reached.
  if (!ascii && text.find("計") == std::string_view::npos && text.find("数") == std::string_view::npos &&
      text.find("体") == std::string_view::npos && text.find("\xEF\xBC") == std::string_view::npos &&
      text.find("\xEF\xBD") == std::string_view::npos) {
    return false;
  }
  // The Latin words are words: a code of digits (every line of a mesh or
  // census table asks) needs no lower-cased copy to say it is none.
  if (ascii && std::none_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; })) {
    return false;
  }
  // The view over LooseForm's temporary is valid until the end of this statement, by which time
  // AsciiLower has returned. An ASCII text skips normalising and loses its white space on the next
  // line instead.
  std::string t = AsciiLower(ascii ? text : LooseForm(text));
  if (ascii) std::erase_if(t, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  // NFKC has made the round and square brackets ASCII; 【】 and 〔〕 it
  // leaves.
  static constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
      {"(", ")"}, {"[", "]"}, {"【", "】"}, {"〔", "〕"}};
  // Only a text that ends in a bracket (or a character beyond ASCII) can
  // have one to lose; zone codes, the common names, skip the look.
  const auto last = static_cast<unsigned char>(t.empty() ? '\0' : t.back());
  if (last == ')' || last == ']' || last >= 0x80) {
    // A unit or a note in brackets after the word (「合計（人）」, 「計 (千人)」)
    // is no part of it.
    for (const auto& [open, close] : kBrackets) {
      if (!t.ends_with(close)) continue;
      // A bracket that opens the text is kept, because cutting there would leave nothing. 「合計(人)」
      // becomes 「合計」, while 「(計)」 is left for the next loop.
      if (const size_t at = t.rfind(open); at != std::string::npos && at > 0) t.resize(at);
      break;
    }
    // 「（市計）」 as 「市計」.
    for (const auto& [open, close] : kBrackets) {
      // Runs on what the first loop left: 「(計)(人)」 is first cut to 「(計)」 and here becomes 「計」. The
      // size test keeps an empty pair of brackets from turning into an empty text.
      if (t.size() > open.size() + close.size() && t.starts_with(open) && t.ends_with(close)) {
        t = t.substr(open.size(), t.size() - open.size() - close.size());
        break;
      }
    }
  }
  static constexpr std::string_view kWords[] = {"計", "合計", "総計", "小計", "総数", "全体", "total", "sum"};
  for (const std::string_view word : kWords) {
    // The whole text must equal a word; 「total2」 is no total.
    if (t == word) return true;
  }
  // A place word and 計: 市計, 区部計, 町計, 県計, …, a place's name and
  // 計 (東京都計, 札幌市計), and either with 内 between (県内計).
  static constexpr std::string_view kPlaces[] = {"市", "区", "区部", "町", "村", "市町村", "県", "都", "府", "道", "郡", "全県", "全市"};
  static constexpr std::string_view kPlaceEnds[] = {"市", "区", "町", "村", "県", "都", "府", "道", "郡"};
  static constexpr std::string_view kSum = "計";
  static constexpr std::string_view kWithin = "内";
  // Also makes sure that something stands before 計, so the place taken below is never empty.
  if (t.size() <= kSum.size() || !t.ends_with(kSum)) return false;
  std::string_view place = std::string_view(t).substr(0, t.size() - kSum.size());
  // 「県内計」 gives 「県」 here. 「内計」 keeps its 内, matches no place and is not a total.
  if (place.size() > kWithin.size() && place.ends_with(kWithin)) place.remove_suffix(kWithin.size());
  if (std::find(std::begin(kPlaces), std::end(kPlaces), place) != std::end(kPlaces)) return true;
  // A name in front of the place word is enough: 「札幌市計」 gives 「札幌市」, which ends in 市. 「家計」 gives
  // 「家」 and is refused. 区部 is missing from the endings, so it counts only when it stands alone.
  return std::any_of(std::begin(kPlaceEnds), std::end(kPlaceEnds), [&](std::string_view end) { return place.ends_with(end); });
}

std::string NoticeLine(const Notice& notice) {
  // Names are valid UTF-8 whenever the file held still while it was read;
  // the line is shown and printed, so it is made valid all the same.
  std::string line = LineOf(notice);
  if (IsValidUtf8(line)) return line;
  std::string repaired;
  RepairUtf8(line, repaired);
  return repaired;
}

namespace {

// Absent fields become empty texts or zero before the choice, so a notice with fields left unset
// still gives a line. Several kinds use a field in a way of their own, such as Suggestion as a
// mere flag for WideLine; a change to what fills a kind must be matched here.
std::string LineOf(const Notice& notice) {
  const std::string dataSet = notice.DataSet.value_or("");
  const std::string text = notice.Text.value_or("");
  const int64_t count = notice.Count.value_or(0);
  // There is no default label, so a compiler that checks enum switches can point out a new kind
  // without a case. Without one, the kind would give an empty line.
  switch (notice.Kind) {
    case NoticeKind::TextCell:
      return messages::NoticeTextCells(dataSet, count, FirstCell(notice), More(notice, 1));
    case NoticeKind::PartialNumber:
      return messages::NoticePartialNumbers(dataSet, count, FirstCell(notice), More(notice, 1));
    case NoticeKind::Rounded:
      // AppendTallyNotices sets Share just for stores without decimals. Without it, the text is a
      // shift written to nine places and takes another wording.
      if (!notice.Share) return messages::NoticeRoundedMicros(dataSet, count, text);
      return messages::NoticeRounded(dataSet, count, text, *notice.Share);
    case NoticeKind::TotalLikeZone:
      return messages::NoticeTotalLikeZone(dataSet, text);
    case NoticeKind::EmptyDataSet:
      return messages::NoticeEmptyDataSet(dataSet);
    case NoticeKind::PaddedName:
      // The name is shown twice: with its blanks made visible, and trimmed. The trimmed view
      // points into the local text, which lives until the return.
      return messages::NoticePaddedName(dataSet, VisibleName(text), TrimBlank(text));
    case NoticeKind::DuplicateZone:
      return messages::NoticeDuplicateZone(dataSet, text, count);
    case NoticeKind::ReplacedBytes:
      return messages::NoticeReplacedBytes(notice.File == NoticeFile::OD ? messages::kODFile : messages::kGroupFile, count,
                                           LinesNamed(notice), More(notice, notice.Lines.size()));
    case NoticeKind::GroupZoneMissing:
      // Count and Zones together mark the notice that NoticesForReading builds for several members
      // of a group. A notice for one member, as CheckGroupZones writes it, has neither and is
      // worded from Text and Suggestion.
      if (notice.Count && !notice.Zones.empty()) {
        std::string names;
        for (const std::string& zone : notice.Zones) names += messages::InBrackets(VisibleName(zone));
        return messages::NoticeGroupZonesMissing(notice.Group.value_or(""), *notice.Count, names,
                                                 *notice.Count > static_cast<int64_t>(notice.Zones.size()));
      }
      return messages::NoticeGroupZoneMissing(notice.Group.value_or(""), VisibleName(text), notice.Suggestion.value_or(""));
    case NoticeKind::GroupNoZone:
      return messages::NoticeGroupNoZone(notice.Group.value_or(""));
    case NoticeKind::GroupLabelShared: {
      std::string zones;
      for (const std::string& zone : notice.Zones) zones += messages::InBrackets(VisibleName(zone));
      return messages::NoticeGroupLabelShared(notice.Group.value_or(""), VisibleName(text), count, zones);
    }
    case NoticeKind::DuplicatePair:
      return messages::NoticeDuplicatePairs(dataSet, count, notice.Row.value_or(""), notice.Column.value_or(""),
                                            More(notice, 1));
    case NoticeKind::SkippedLine:
      return messages::NoticeSkippedLines(count, LinesNamed(notice), More(notice, notice.Lines.size()), !text.empty());
    case NoticeKind::LongColumns:
      return messages::NoticeLongColumns(text);
    case NoticeKind::LongDimension:
      return messages::NoticeLongDimension(notice.Column.value_or(""));
    case NoticeKind::WideLine:
      return messages::NoticeWideLines(count, LinesNamed(notice), More(notice, notice.Lines.size()),
                                       notice.Suggestion.has_value());
    case NoticeKind::TotalLine:
      return messages::NoticeTotalLines(count, LinesNamed(notice), More(notice, notice.Lines.size()));
    case NoticeKind::ReadAsLong:
      return std::string(messages::kNoticeReadAsLong);
    case NoticeKind::GroupMarks:
      return messages::NoticeGroupMarks(text, count, notice.Member.value_or(false));
    case NoticeKind::GroupColumns:
      return messages::NoticeGroupColumns(notice.Column.value_or(""), text);
    case NoticeKind::GroupEverything:
      return messages::NoticeGroupEverything(notice.Group.value_or(""));
    case NoticeKind::IntraHeading:
      return messages::NoticeIntraHeading(dataSet, text);
    case NoticeKind::NumberForm:
      return messages::NoticeNumberForms(dataSet, count, FirstCell(notice), More(notice, 1));
    case NoticeKind::SuppressedCell:
      return messages::NoticeSuppressedCells(dataSet, count, FirstCell(notice), More(notice, 1));
    case NoticeKind::CodePrefix:
      return messages::NoticeCodePrefix(VisibleName(text), count);
    case NoticeKind::NearDuplicateZone:
      return messages::NoticeNearDuplicateZone(VisibleName(text), VisibleName(notice.Suggestion.value_or("")));
    case NoticeKind::OmxLookup:
      return messages::NoticeOmxLookup(text, count);
    case NoticeKind::OmxMatrixSkipped:
      return messages::NoticeOmxMatrixSkipped(dataSet);
    case NoticeKind::CompareZones:
      return messages::NoticeCompareZones(dataSet, text, count, notice.Zones, More(notice, notice.Zones.size()));
    case NoticeKind::RecipeFileChanged:
      return messages::NoticeRecipeFileChanged(text);
    case NoticeKind::SparseOmx:
      return messages::NoticeSparseOmx(dataSet, notice.StoredBytes.value_or(0), notice.DeclaredBytes.value_or(0));
    case NoticeKind::MapZones:
      return messages::NoticeMapZones(notice.File == NoticeFile::OD, notice.Column.value_or(""), count, notice.Zones,
                                      More(notice, notice.Zones.size()));
  }
  return {};
}

}  // namespace

std::string NoticeSummary(const std::vector<Notice>& notices) {
  std::string text;
  const size_t shown = std::min(notices.size(), kNoticesShown);
  for (size_t i = 0; i < shown; ++i) text += NoticeLine(notices[i]) + "\r\n";
  // The notices past the limit are told as a number: with kNoticesShown + 3 notices, the last line
  // speaks of 3 more.
  if (notices.size() > shown) text += messages::MoreNotices(notices.size() - shown) + "\r\n";
  return text;
}

std::string NoticeLines(const std::vector<Notice>& notices) {
  std::string text;
  for (const Notice& notice : notices) text += NoticeLine(notice) + "\r\n";
  return text;
}

// Takes the list by value because it moves texts out of it. Members missing from one group are
// told together when there are at least two of them and none has a suggestion; a member with a
// suggestion keeps its own line, since the suggestion belongs to that name alone.
std::vector<Notice> NoticesForReading(std::vector<Notice> notices) {
  // Stable, so that within the OD notices and within the others the order of finding is kept.
  std::stable_partition(notices.begin(), notices.end(), [](const Notice& notice) { return notice.File == NoticeFile::OD; });
  const auto groupable = [](const Notice& notice) {
    return notice.Kind == NoticeKind::GroupZoneMissing && !notice.Suggestion && notice.Group && notice.Text;
  };
  // Counted in a pass of its own, because whether the first missing member of a group is merged
  // depends on those after it.
  std::unordered_map<std::string, size_t> members;  // by group: how many are groupable
  for (const Notice& notice : notices) {
    if (groupable(notice)) ++members[*notice.Group];
  }
  std::vector<Notice> out;
  out.reserve(notices.size());
  std::unordered_map<std::string, size_t> grouped;  // by group: its notice in `out`
  for (Notice& notice : notices) {
    // A lone member passes through unchanged and so keeps the wording with its name.
    if (!groupable(notice) || members[*notice.Group] < 2) {
      out.push_back(std::move(notice));
      continue;
    }
    // The merged notice stands where the group's first groupable member stood. The size of out is
    // taken before anything is added, so it is the index of the notice made just below.
    const auto [at, first] = grouped.emplace(*notice.Group, out.size());
    if (first) {
      Notice& group = out.emplace_back();
      group.Kind = NoticeKind::GroupZoneMissing;
      group.File = notice.File;
      group.Group = notice.Group;
      group.Count = 0;
    }
    Notice& group = out[at->second];
    ++*group.Count;
    // Count goes on past the limit while the names stop, and LineOf sees from the difference that
    // there are more. The text can be moved out because this notice is not used again.
    if (group.Zones.size() < kGroupedMembersNamed) group.Zones.push_back(std::move(*notice.Text));
  }
  return out;
}

// Makes blanks at the ends and unseen characters show, so that two names that look alike can be
// told apart in a line. For a name of spaces alone, lead covers them all and trail stays 0, so
// none is counted twice.
std::string VisibleName(std::string_view name) {
  std::string out;
  // The plain spaces at either end; those inside show as gaps.
  size_t lead = 0, trail = 0;
  while (lead < name.size() && name[lead] == ' ') ++lead;
  while (trail < name.size() - lead && name[name.size() - 1 - trail] == ' ') ++trail;
  for (size_t i = 0; i < name.size();) {
    const Utf8Char decoded = DecodeUtf8(name, i);
    const char32_t c = decoded.Code;
    const size_t length = decoded.Length;
    if (!decoded.Valid) {
      // These bytes are U+FFFD, the replacement character, which keeps the output valid UTF-8 when
      // the name is not.
      out += "\xEF\xBF\xBD";
    } else if (c == U' ' && (i < lead || i >= name.size() - trail)) {
      out += messages::kShownSpace;
    } else if (c == 0x3000) {
      out += messages::kShownFullWidthSpace;
    } else if (c == U'\t') {
      // Must be tried before IsInvisible, which also holds the tab and would show it as a code
      // point.
      out += messages::kShownTab;
    } else if (IsInvisible(c)) {
      char code[16];
      // The format must take exactly one unsigned value. A longer result is cut to the buffer, not
      // written past it.
      std::snprintf(code, sizeof code, messages::kShownCodePointFormat, static_cast<unsigned>(c));
      out += code;
    } else {
      out.append(name, i, length);
    }
    i += length;
  }
  return out;
}

// Called with a cell's parsed number and where it stands. Shape and rounding are looked at
// separately, so one cell can add to a shape's count and to the rounding as well.
void CellTally::NoteUnusual(const CellNumber& number, int32_t row, int32_t column, std::string_view text, bool decoded,
                            int64_t line) {
  auto note = [&](int64_t& cells, std::vector<Place>& places) {
    // The first kPlacesKept cells are kept as examples and later ones only counted, so memory
    // stays bounded however many cells are odd. The text is copied, so the caller's buffer may
    // change afterwards.
    if (places.size() < kPlacesKept) places.push_back({row, column, std::string(text), decoded, line});
    ++cells;
  };
  switch (number.Shape) {
    case CellShape::Number: break;
    case CellShape::Text: note(TextCells, TextPlaces); break;
    case CellShape::Partial: note(PartialCells, PartialPlaces); break;
    case CellShape::Form: note(FormCells, FormPlaces); break;
    case CellShape::Suppressed: note(SuppressedCells, SuppressedPlaces); break;
  }
  if (number.Rounded) {
    ++RoundedCells;
    // Summed in whole billionths, so adding up the parts of a file gives the same total in
    // whatever order they come, which sums of doubles do not promise. A shift of -0.4 adds
    // -400000000.
    RoundingNanos += std::llround(number.RoundingShift * 1e9);
  }
}

// Writes at most one notice per kind for a data set, and none for a count of zero. The callback
// turns a kept place into the row, column and text to show, so the tally itself needs no names.
void AppendTallyNotices(const CellTally& tally, const ODStore& store, size_t dataSetIndex,
                        const std::function<NoticePlace(const CellTally::Place&)>& place, std::vector<Notice>& notices) {
  const std::string& dataSet = store.DataSets[dataSetIndex].Name;
  auto cells = [&](NoticeKind kind, int64_t count, const std::vector<CellTally::Place>& places) {
    if (count == 0) return;
    Notice& notice = notices.emplace_back();
    notice.Kind = kind;
    notice.DataSet = dataSet;
    notice.Count = count;
    for (const CellTally::Place& p : places) notice.Places.push_back(place(p));
    // Row, Column and Text repeat the first place, for readers of a notice that don't look at
    // Places.
    if (!notice.Places.empty()) {
      notice.Row = notice.Places.front().Row;
      notice.Column = notice.Places.front().Column;
      notice.Text = notice.Places.front().Text;
    }
  };
  cells(NoticeKind::TextCell, tally.TextCells, tally.TextPlaces);
  cells(NoticeKind::PartialNumber, tally.PartialCells, tally.PartialPlaces);
  cells(NoticeKind::NumberForm, tally.FormCells, tally.FormPlaces);
  cells(NoticeKind::SuppressedCell, tally.SuppressedCells, tally.SuppressedPlaces);
  if (tally.RoundedCells > 0) {
    Notice& notice = notices.emplace_back();
    notice.Kind = NoticeKind::Rounded;
    notice.DataSet = dataSet;
    notice.Count = tally.RoundedCells;
    // Without decimals, the shift is given to hundredths with its share of the total. With
    // decimals it can be far smaller than a hundredth, so it is written to nine places and Share
    // stays unset, which LineOf reads as the sign for the other wording.
    if (store.Decimals == 0) {
      notice.Text = RoundingSumText(tally.RoundingNanos);
      notice.Share = RoundingShareText(store, dataSetIndex, tally.RoundingNanos);
    } else {
      notice.Text = NanosText(tally.RoundingNanos);
    }
  }
}

// Goes back to an earlier state of this same tally. Places are only added at the end, so cutting
// each list to its old length is enough. A mark from another tally could be longer than the lists,
// and resize would then fill them with empty places.
void CellTally::Restore(const Mark& mark) {
  TextCells = mark.TextCells;
  PartialCells = mark.PartialCells;
  FormCells = mark.FormCells;
  SuppressedCells = mark.SuppressedCells;
  RoundedCells = mark.RoundedCells;
  RoundingNanos = mark.RoundingNanos;
  TextPlaces.resize(mark.TextPlaces);
  PartialPlaces.resize(mark.PartialPlaces);
  FormPlaces.resize(mark.FormPlaces);
  SuppressedPlaces.resize(mark.SuppressedPlaces);
}

void CellTally::ShiftLines(int64_t lines) {
  for (std::vector<Place>* places : {&TextPlaces, &PartialPlaces, &FormPlaces, &SuppressedPlaces}) {
    for (Place& place : *places) place.Line += lines;
  }
}

// One line per kind, in the order in which the kinds first appear. Text cell, rounded, text cell
// gives two lines, the first saying that there is one more of its kind.
std::vector<std::string> NoticeLinesByKind(const std::vector<Notice>& notices) {
  std::vector<std::string> lines;
  std::vector<std::pair<NoticeKind, size_t>> kinds;  // each kind, its count
  std::vector<const Notice*> firsts;
  for (const Notice& notice : notices) {
    const auto at = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == notice.Kind; });
    if (at != kinds.end()) {
      ++at->second;
    } else {
      kinds.emplace_back(notice.Kind, 1);
      // Pointers into the caller's vector, which does not change during this call. Entry k here
      // belongs to entry k of kinds.
      firsts.push_back(&notice);
    }
  }
  for (size_t k = 0; k < kinds.size(); ++k) {
    std::string line = NoticeLine(*firsts[k]);
    if (kinds[k].second > 1) line += messages::MoreOfKind(kinds[k].second - 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Parts must be appended in file order: the places already here come first, and later ones fill
// what room is left. As each part keeps its own first places, the result holds the first of the
// whole. The places are moved, so the later tally is not to be used afterwards.
void CellTally::Append(CellTally&& later) {
  auto take = [](std::vector<Place>& into, std::vector<Place>& from) {
    for (Place& place : from) {
      if (into.size() >= kPlacesKept) break;
      into.push_back(std::move(place));
    }
  };
  TextCells += later.TextCells;
  take(TextPlaces, later.TextPlaces);
  PartialCells += later.PartialCells;
  take(PartialPlaces, later.PartialPlaces);
  FormCells += later.FormCells;
  take(FormPlaces, later.FormPlaces);
  SuppressedCells += later.SuppressedCells;
  take(SuppressedPlaces, later.SuppressedPlaces);
  RoundedCells += later.RoundedCells;
  RoundingNanos += later.RoundingNanos;
}

void LineTally::Append(const LineTally& other) {
  Count += other.Count;
  // No limit here. The lines may come out of order, and cutting before they are sorted could lose
  // the earliest ones.
  Lines.insert(Lines.end(), other.Lines.begin(), other.Lines.end());
}

void LineTally::AppendNotice(NoticeKind kind, NoticeFile file, std::vector<Notice>& notices) const {
  if (Count == 0) return;
  Notice& notice = notices.emplace_back();
  notice.Kind = kind;
  notice.File = file;
  notice.Count = Count;
  notice.Lines = Lines;
  // Sorted first, then cut, so the lowest line numbers stay: 40 and 12 become 12 and 40. This
  // works on the notice's copy and leaves the tally as it was.
  std::sort(notice.Lines.begin(), notice.Lines.end());
  notice.Lines.resize(std::min(notice.Lines.size(), CellTally::kPlacesKept));
}

std::string RoundingShareText(const ODStore& store, size_t dataSet, int64_t nanos) {
  // The rounded total, less the shift, is the total as the file wrote it.
  const DataSetInfo& info = store.DataSets[dataSet];
  int64_t rounded = 0;
  // Flows are added up only when the store really holds this data set's range, or holds it in
  // sparse form; otherwise reading them would run past the end.
  if (info.Sparse >= 0 || static_cast<size_t>(info.FlowStart + info.CellCount) <= store.Flows.size()) {
    for (const int32_t value : StoredValues<int32_t>(store, info)) rounded += value;
  }
  // The flows within a zone are kept apart from the others, one per row at the row's name index,
  // and belong to the total too. The second bound covers a store that has none of them, or fewer
  // than it has rows.
  for (size_t k = 0; k < static_cast<size_t>(info.RowCount) && info.RowNameStart + k < store.IntraFlows.size(); ++k) {
    rounded += store.IntraFlows[info.RowNameStart + k];
  }
  const double shift = static_cast<double>(nanos) / 1e9;
  const double exact = static_cast<double>(rounded) - shift;
  // A share of nothing can't be given, and the division below would be by zero.
  if (exact == 0.0) return std::string(messages::kNoShare);
  const double percent = std::fabs(shift) / std::fabs(exact) * 100.0;
  // Below this the format would print 0.0 %, as if nothing had shifted. With a rounded total of
  // 100 and a shift of 2.5, the exact total is 97.5 and the share 2.6 %.
  if (percent < 0.05) return std::string(messages::kTinyShare);
  char text[48];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  return text;
}

std::string NanosText(int64_t nanos) {
  // Negated as an unsigned value, because the lowest int64 has no positive counterpart and
  // negating it signed would be undefined.
  const uint64_t magnitude = nanos < 0 ? 0 - static_cast<uint64_t>(nanos) : static_cast<uint64_t>(nanos);
  char text[40];
  // The part after the point is padded to nine digits: -1500000000 gives -1.500000000. Zero has no
  // sign.
  std::snprintf(text, sizeof text, "%s%llu.%09llu", nanos == 0 ? "" : (nanos < 0 ? "-" : "+"),
                static_cast<unsigned long long>(magnitude / 1000000000u),
                static_cast<unsigned long long>(magnitude % 1000000000u));
  return text;
}

std::string RoundingSumText(int64_t nanos) {
  // To hundredths, halves away from zero.
  const int64_t magnitude = nanos < 0 ? -nanos : nanos;
  // A hundredth is 10000000 billionths, and half of that is added before the division cuts.
  // 1236000000 gives 124, written +1.24 or -1.24.
  const int64_t cents = (magnitude + 5000000) / 10000000;
  char text[32];
  // The sign hangs on the rounded value, so a shift of -4999999 gives 0.00 and not -0.00.
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents == 0 ? "" : (nanos < 0 ? "-" : "+"),
                static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
  return text;
}

// Looks at the row names of one data set. Total and padding notices come row by row, in row order;
// the notices of repeated names follow after the loop, when their counts are final.
void AppendNameNotices(const ODStore& store, size_t dataSet, std::vector<Notice>& notices) {
  const DataSetInfo& d = store.DataSets[dataSet];
  // The returned reference holds only until the next notice is added, since the vector may then
  // move its elements. It is used at once, to set Count.
  auto named = [&](NoticeKind kind, std::string_view name) -> Notice& {
    Notice& notice = notices.emplace_back();
    notice.Kind = kind;
    notice.DataSet = d.Name;
    notice.Row = name;
    notice.Column = name;
    notice.Text = name;
    return notice;
  };
  if (d.RowCount == 0) {
    Notice& notice = notices.emplace_back();
    notice.Kind = NoticeKind::EmptyDataSet;
    notice.DataSet = d.Name;
    return;
  }
  // The reader runs this on every thread at once: the name table makes no
  // allocation per name. A name is listed when it comes the second time.
  NameViewIndex names(static_cast<size_t>(d.RowCount));
  std::vector<int32_t> counts;  // per name
  std::vector<uint32_t> twice;  // names, in the order of their second rows
  for (int32_t r = 0; r < d.RowCount; ++r) {
    const std::string& name = store.RowNames[static_cast<size_t>(d.RowNameStart + r)];
    if (IsTotalWord(name)) named(NoticeKind::TotalLikeZone, name);
    if (IsPadded(name)) named(NoticeKind::PaddedName, name);
    const uint32_t id = names.Intern(name);
    // Ids are handed out in order from 0, so an id equal to the size of counts means a name not
    // met before.
    if (id == counts.size()) counts.push_back(0);
    // Equal to 2, not at least 2, so a name is listed once however often it returns. For rows A,
    // B, A, A the name A is listed at the third row and ends with a count of 3.
    if (++counts[id] == 2) twice.push_back(id);
  }
  for (uint32_t id : twice) named(NoticeKind::DuplicateZone, names.Names()[id]).Count = counts[id];
}

bool IsOwnZoneHeading(std::string_view heading) {
  const std::string form = AsciiLower(LooseForm(heading));
  static constexpr std::string_view kWords[] = {"自地区", "自ゾーン", "自区", "自市", "自町", "自地域", "内々", "内内", "域内",
                                                "対角", "ゾーン内", "地区内", "intra", "diagonal", "within", "own"};
  // A word anywhere in the heading is enough, so additions in front or behind don't matter:
  // full-width 「ＩＮＴＲＡ zonal」 becomes 「intrazonal」 and matches. A short word added to the list will
  // also match inside longer ones.
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&](std::string_view word) { return form.find(word) != std::string::npos; });
}

void AppendZoneNotices(const ODStore& store, std::vector<Notice>& notices) {
  // Every distinct zone once, in file order (the index's names); data sets
  // over the same zones as the one before are passed over whole.
  NameViewIndex seen(store.DataSets.empty() ? 0 : static_cast<size_t>(store.DataSets.front().RowCount));
  const DataSetInfo* before = nullptr;
  for (const DataSetInfo& d : store.DataSets) {
    const auto rows = store.RowNames.begin() + d.RowNameStart;
    if (before != nullptr && before->RowCount == d.RowCount &&
        std::equal(rows, rows + d.RowCount, store.RowNames.begin() + before->RowNameStart)) {
      continue;
    }
    // Stays on the last data set that was looked at. Those passed over have the same row names, so
    // comparing with this one is as good as comparing with the direct predecessor.
    before = &d;
    for (int32_t r = 0; r < d.RowCount; ++r) seen.Intern(rows[r]);
    // Column names that are the row names, in order (every checked data
    // set's), add nothing; comparing them costs less than looking them up.
    const auto cols = store.ColNames.begin() + d.ColNameStart;
    if (d.ColCount == d.RowCount && std::equal(cols, cols + d.ColCount, rows)) continue;
    for (int32_t c = 0; c < d.ColCount; ++c) seen.Intern(cols[c]);
  }
  const std::vector<std::string_view>& zones = seen.Names();
  if (zones.empty()) return;
  // One zone without the form is enough to drop the notice. The list is not empty here; for an
  // empty one all_of would be true and front() undefined.
  if (std::all_of(zones.begin(), zones.end(), IsCodeForm)) {
    Notice& notice = notices.emplace_back();
    notice.Kind = NoticeKind::CodePrefix;
    notice.Text = std::string(zones.front());
    notice.Count = static_cast<int64_t>(zones.size());
  }
  // Each near form's first zone, and whether a second one was told of.
  NameIndex forms(zones.size());
  std::vector<size_t> firstZone;
  std::vector<char> told;
  for (size_t z = 0; z < zones.size(); ++z) {
    // Each form is a temporary string that is gone after this statement, so a table of views would
    // not do here.
    const uint32_t form = forms.Intern(NearForm(zones[z]));
    if (form == firstZone.size()) {
      firstZone.push_back(z);
      told.push_back(0);
      continue;
    }
    // One notice per form, naming its first two spellings. Zones 「01」, 「1」 and 「1.0」 share the
    // form 「1」: 「01」 and 「1」 are told, the third adds nothing.
    if (told[form] != 0) continue;
    told[form] = 1;
    Notice& notice = notices.emplace_back();
    notice.Kind = NoticeKind::NearDuplicateZone;
    notice.Text = std::string(zones[firstZone[form]]);
    notice.Suggestion = std::string(zones[z]);
  }
}

bool FilledThroughout(const GroupTable& groups, int32_t g) {
  // With a single group or a single zone, a row without gaps is nothing special, so it does not
  // count as filled throughout.
  if (groups.GroupCount() < 2 || groups.GroupZoneCount() < 2) return false;
  const std::vector<bool>& flags = groups.MemberFlags[static_cast<size_t>(g)];
  return std::find(flags.begin(), flags.end(), false) == flags.end();
}

void AppendGroupEverything(const GroupTable& groups, int32_t g, std::vector<Notice>& notices) {
  Notice& notice = notices.emplace_back();
  notice.Kind = NoticeKind::GroupEverything;
  notice.File = NoticeFile::Groups;
  notice.Group = groups.GroupNames[static_cast<size_t>(g)];
}

// Compares each group's members with the zones of the OD table. The notices come group by group,
// and in each group what concerns it as a whole comes before its missing members, which follow in
// the order of the group table.
std::vector<Notice> CheckGroupZones(const ODStore& store, const GroupTable& groups) {
  std::vector<Notice> notices;
  // The OD zones, each once (the open-addressing table costs no node per
  // name, which matters at hundreds of thousands of zones).
  NameViewIndex zoneIndex(store.RowNames.size());
  for (const std::string& name : store.RowNames) zoneIndex.Intern(name);
  for (const std::string& name : store.ColNames) zoneIndex.Intern(name);
  const std::vector<std::string_view>& zones = zoneIndex.Names();

  // Suggestions need every distinct zone in file order; made once, when a
  // member is first missing.
  std::vector<std::string_view> ordered;
  std::vector<std::u32string> points;
  std::unordered_map<std::string, std::string_view> loose, near;
  // Tries the closest match first: equal but for white space and NFKC, then equal in near form,
  // then a single edit away. The returned string is a copy, while the tables inside hold views
  // into the store's names.
  auto suggest = [&](const std::string& member) -> std::optional<std::string> {
    // An empty list stands for tables not built yet. Groups whose members are all found never pay
    // for them.
    if (ordered.empty()) {
      std::unordered_set<std::string_view> taken;
      auto add = [&](const std::string& name) {
        if (!taken.insert(name).second) return;
        ordered.push_back(name);
        points.push_back(CodePoints(name));
        loose.emplace(LooseForm(name), name);  // keeps the first of equal forms
        near.emplace(NearForm(name), name);
      };
      for (const std::string& name : store.RowNames) add(name);
      for (const std::string& name : store.ColNames) add(name);
    }
    if (auto it = loose.find(LooseForm(member)); it != loose.end()) return std::string(it->second);
    if (auto it = near.find(NearForm(member)); it != near.end()) return std::string(it->second);
    const std::u32string target = CodePoints(member);
    std::optional<size_t> only;
    for (size_t k = 0; k < ordered.size(); ++k) {
      if (!OneEditApart(target, points[k])) continue;
      // For member 「101」 and zones 「102」 and 「103」 both are one edit away, so nothing is
      // suggested; naming one of them would be a coin toss.
      if (only) return std::nullopt;  // more than one: no guess
      only = k;
    }
    if (only) return std::string(ordered[*only]);
    return std::nullopt;
  };

  std::vector<std::optional<std::string>> suggestions(static_cast<size_t>(groups.GroupZoneCount()));
  // Kept apart from the suggestions, because having none is a result too and would otherwise be
  // searched for again in each group that has the member.
  std::vector<bool> suggested(static_cast<size_t>(groups.GroupZoneCount()), false);
  // A member is a zone by its name, or by its label (a long table's name column).
  const ZoneLabels labels(store);
  std::vector<bool> present(static_cast<size_t>(groups.GroupZoneCount()));
  std::vector<std::string_view> zoneOf(static_cast<size_t>(groups.GroupZoneCount()));
  for (int32_t z = 0; z < groups.GroupZoneCount(); ++z) {
    const std::string& member = groups.GroupZoneNames[static_cast<size_t>(z)];
    std::optional<std::string_view> zone;
    // A zone's name goes before a label, so a member that is one zone's name and another's label
    // means the former.
    if (zoneIndex.Contains(member)) {
      zone = member;
    } else if (!labels.Empty()) {
      zone = labels.ZoneOf(member);
    }
    present[static_cast<size_t>(z)] = zone.has_value();
    if (zone) zoneOf[static_cast<size_t>(z)] = *zone;
  }
  for (int32_t g = 0; g < groups.GroupCount(); ++g) {
    const std::vector<bool>& flags = groups.MemberFlags[static_cast<size_t>(g)];
    std::vector<size_t> missing;
    std::unordered_set<std::string_view> held;  // the OD zones among the members
    // Walks from one set flag to the next, so the members that are not in the group are skipped.
    for (auto it = std::find(flags.begin(), flags.end(), true); it != flags.end(); it = std::find(it + 1, flags.end(), true)) {
      const auto z = static_cast<size_t>(it - flags.begin());
      if (present[z]) {
        // A set of zones, not of members: when a zone's name and its label are both in the group,
        // the zone counts once. Otherwise the comparison with the number of zones below would go
        // wrong.
        held.insert(zoneOf[z]);
      } else {
        missing.push_back(z);
      }
    }
    const std::string& group = groups.GroupNames[static_cast<size_t>(g)];
    // Covers a group with no members as well as one whose members are all unknown. In the second
    // case each missing member still gets its own notice below.
    if (held.empty()) {
      Notice& notice = notices.emplace_back();
      notice.Kind = NoticeKind::GroupNoZone;
      notice.File = NoticeFile::Groups;
      // The group holds every OD zone although its row in the group table has a gap, for instance
      // at a member the OD table doesn't know. A row without gaps gets no notice from here.
      notice.Group = group;
    } else if (zones.size() >= 2 && held.size() == zones.size() && !FilledThroughout(groups, g)) {
      AppendGroupEverything(groups, g, notices);
    }
    for (size_t z : missing) {
      const std::string& member = groups.GroupZoneNames[z];
      // Several zones carry this label, so the member can't be pinned to one. The zones are listed
      // instead, and no suggestion is looked for.
      if (const std::vector<std::string_view> sharing = labels.Sharing(member); !sharing.empty()) {
        Notice& notice = notices.emplace_back();
        notice.Kind = NoticeKind::GroupLabelShared;
        notice.File = NoticeFile::Groups;
        notice.Group = group;
        notice.Text = member;
        notice.Count = static_cast<int64_t>(sharing.size());
        notice.Zones.assign(sharing.begin(), sharing.end());
        continue;
      }
      if (!suggested[z]) {
        suggestions[z] = suggest(member);
        suggested[z] = true;
      }
      Notice& notice = notices.emplace_back();
      notice.Kind = NoticeKind::GroupZoneMissing;
      notice.File = NoticeFile::Groups;
      notice.Group = group;
      notice.Text = member;
      notice.Suggestion = suggestions[z];
    }
  }
  return notices;
}

}  // namespace corvane
