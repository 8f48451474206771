#include "core/formats/xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "core/text/text_output.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

// The document's creation time, the same for every workbook so that the
// same sheets give the same bytes (2000-01-01 00:00 UTC).
constexpr time_t kFixedDocumentTime = 946684800;

// Columns are measured on this many rows at most: enough for any report's
// headings and a fair sample of its numbers.
constexpr size_t kRowsMeasured = 2000;
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 60;

// The most decimals a number cell keeps as a number; and the significant
// digits a double holds exactly, beyond which a cell stays text so that
// nothing is rounded.
constexpr size_t kMaxDecimals = 9;
constexpr size_t kExactDigits = 15;

// The code point at `i` of UTF-8 text, moving `i` past it; bytes that start
// no character count as one U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const Utf8Char c = DecodeUtf8(s, i);
  i += c.Length;
  return c.Code;
}

// How wide a text shows: two for a CJK or other wide character, else one.
size_t DisplayWidth(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    const bool halfWidthForm = cp >= 0xFF61 && cp <= 0xFFDC;
    width += cp >= 0x1100 && !halfWidthForm ? 2 : 1;
  }
  return width;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) units += NextCodePoint(text, i) >= 0x10000 ? 2 : 1;
  return units;
}

// The longest start of `text` that is at most `units` UTF-16 units.
std::string_view Utf16Prefix(std::string_view text, size_t units) {
  size_t used = 0;
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const size_t cost = NextCodePoint(text, i) >= 0x10000 ? 2 : 1;
    if (used + cost > units) return text.substr(0, start);
    used += cost;
    end = i;
  }
  return text.substr(0, end);
}

// A cell that is a plain decimal number: digits with an optional minus
// sign and an optional fraction. Gives its decimals, or -1 for text.
int NumberDecimals(std::string_view cell) {
  size_t i = cell.size() > 0 && cell[0] == '-' ? 1 : 0;
  size_t digits = 0, decimals = 0;
  bool point = false;
  for (; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (point) ++decimals;
    } else if (c == '.' && !point && digits > 0) {
      point = true;
    } else {
      return -1;
    }
  }
  if (digits == 0 || (point && decimals == 0) || decimals > kMaxDecimals || digits > kExactDigits) return -1;
  // A leading zero before another digit makes a code ("007"), not a number.
  const size_t first = cell[0] == '-' ? 1 : 0;
  if (cell[first] == '0' && first + 1 < cell.size() && cell[first + 1] != '.') return -1;
  return static_cast<int>(decimals);
}

// Splits `text` into lines (CR LF or LF) and a line into cells at TAB.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void SplitCells(std::string_view line, std::vector<std::string_view>& cells) {
  cells.clear();
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      cells.push_back(line.substr(start));
      return;
    }
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

bool IsTotalLabel(std::string_view cell) { return cell == "計"; }

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const {
    if (workbook != nullptr) workbook_close(workbook);
  }
};

// The number formats by decimals, plain and bold, made once per workbook.
class Formats {
 public:
  explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {
    boldText_ = workbook_add_format(workbook);
    format_set_bold(boldText_);
    format_set_num_format(boldText_, "@");
    text_ = workbook_add_format(workbook);
    format_set_num_format(text_, "@");
    link_ = workbook_add_format(workbook);
    format_set_underline(link_, LXW_UNDERLINE_SINGLE);
    format_set_font_color(link_, LXW_COLOR_BLUE);
  }
  lxw_format* Number(int decimals, bool bold) {
    lxw_format*& format = numbers_[static_cast<size_t>(decimals)][bold ? 1 : 0];
    if (format == nullptr) {
      format = workbook_add_format(workbook_);
      std::string pattern = "#,##0";
      if (decimals > 0) {
        pattern += '.';
        pattern.append(static_cast<size_t>(decimals), '0');
      }
      format_set_num_format(format, pattern.c_str());
      if (bold) format_set_bold(format);
    }
    return format;
  }
  lxw_format* Text(bool bold) const { return bold ? boldText_ : text_; }
  lxw_format* Link() const { return link_; }

 private:
  lxw_workbook* workbook_;
  std::array<std::array<lxw_format*, 2>, kMaxDecimals + 1> numbers_{};
  lxw_format* boldText_;
  lxw_format* text_;
  lxw_format* link_;
};

// The width each column needs, from the first rows.
std::vector<double> ColumnWidths(const std::vector<std::string_view>& lines, const XlsxSheet& sheet) {
  std::vector<double> widths;
  std::vector<std::string_view> cells;
  for (size_t r = 0; r < lines.size() && r < kRowsMeasured; ++r) {
    SplitCells(lines[r], cells);
    if (widths.size() < cells.size()) widths.resize(cells.size(), kMinColumnWidth);
    for (size_t c = 0; c < cells.size(); ++c) {
      size_t width = DisplayWidth(cells[c]);
      const bool label = r < sheet.HeadingRows || c < sheet.LabelColumns;
      if (!label && NumberDecimals(cells[c]) >= 0) width += width / 3;  // the thousands separators
      widths[c] = std::min(kMaxColumnWidth, std::max(widths[c], static_cast<double>(width) + 2));
    }
  }
  return widths;
}

bool Failed(lxw_error error) { return error != LXW_NO_ERROR; }

std::string FailureMessage(const std::string& path, lxw_error error) {
  std::string reason(messages::kReasonXlsx);
  reason += "（";
  reason += lxw_strerror(error);
  reason += "）";
  return messages::CannotWrite(path, reason);
}

// The colour scale over the sheet's values (the columns of its headings),
// short of the 計 row and column at their ends; nothing to do when no cell
// is left.
lxw_error WriteShading(lxw_worksheet* worksheet, const XlsxSheet& sheet, const std::vector<std::string_view>& lines,
                       const std::vector<bool>& totalColumn) {
  if (sheet.Shade.Scale == ShadeScale::None) return LXW_NO_ERROR;
  size_t rows = lines.size();
  size_t columns = totalColumn.size();
  std::vector<std::string_view> cells;
  if (rows > sheet.HeadingRows && sheet.LabelColumns > 0) {
    SplitCells(lines[rows - 1], cells);
    if (IsTotalLabel(cells[0])) --rows;
  }
  if (columns > 0 && columns - 1 < totalColumn.size() && totalColumn[columns - 1]) --columns;
  if (rows <= sheet.HeadingRows || columns <= sheet.LabelColumns) return LXW_NO_ERROR;
  const ShadeColour* colours = ScaleColours(sheet.Shade.Scale);
  lxw_conditional_format scale{};
  scale.type = LXW_CONDITIONAL_3_COLOR_SCALE;
  scale.min_color = colours[0].Rgb();
  scale.mid_color = colours[1].Rgb();
  scale.max_color = colours[2].Rgb();
  scale.min_rule_type = LXW_CONDITIONAL_RULE_TYPE_MINIMUM;
  scale.max_rule_type = LXW_CONDITIONAL_RULE_TYPE_MAXIMUM;
  if (sheet.Shade.Spread > 0) {
    scale.min_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
    scale.min_value = sheet.Shade.Centre / sheet.Shade.Spread;
    scale.max_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
    scale.max_value = sheet.Shade.Centre * sheet.Shade.Spread;
  }
  if (sheet.Shade.Scale == ShadeScale::Diverging) {
    scale.mid_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
    scale.mid_value = sheet.Shade.Centre;
  } else {
    scale.mid_rule_type = LXW_CONDITIONAL_RULE_TYPE_PERCENTILE;
    scale.mid_value = 50;
  }
  return worksheet_conditional_format_range(worksheet, static_cast<lxw_row_t>(sheet.HeadingRows),
                                            static_cast<lxw_col_t>(sheet.LabelColumns), static_cast<lxw_row_t>(rows - 1),
                                            static_cast<lxw_col_t>(columns - 1), &scale);
}

// Writes one sheet's cells; gives the first error.
lxw_error WriteSheet(lxw_worksheet* worksheet, const XlsxSheet& sheet, const std::vector<std::string_view>& lines,
                     const std::vector<std::string>& names, Formats& formats) {
  const std::vector<double> widths = ColumnWidths(lines, sheet);
  for (size_t c = 0; c < widths.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    if (const lxw_error e = worksheet_set_column(worksheet, column, column, widths[c], nullptr); Failed(e)) return e;
  }
  // Headings and labels stay in view; a sheet of labels only (the contents
  // and the notes) keeps its heading row.
  const uint32_t frozenRows = sheet.HeadingRows < lines.size() ? sheet.HeadingRows : 0;
  const uint32_t frozenColumns = sheet.LabelColumns < widths.size() ? sheet.LabelColumns : 0;
  if (frozenRows > 0 || frozenColumns > 0) {
    worksheet_freeze_panes(worksheet, frozenRows, static_cast<lxw_col_t>(frozenColumns));
  }

  // The 計 column, by its heading.
  std::vector<bool> totalColumn;
  std::vector<std::string_view> cells;
  for (size_t r = 0; r < sheet.HeadingRows && r < lines.size(); ++r) {
    SplitCells(lines[r], cells);
    if (totalColumn.size() < cells.size()) totalColumn.resize(cells.size(), false);
    for (size_t c = 0; c < cells.size(); ++c) {
      if (IsTotalLabel(cells[c])) totalColumn[c] = true;
    }
  }

  for (size_t r = 0; r < lines.size(); ++r) {
    SplitCells(lines[r], cells);
    const auto row = static_cast<lxw_row_t>(r);
    const bool totalRow = sheet.LabelColumns > 0 && IsTotalLabel(cells[0]) && r >= sheet.HeadingRows;
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::string_view cell = cells[c];
      if (cell.empty()) continue;
      const auto column = static_cast<lxw_col_t>(c);
      const bool bold = totalRow || (c < totalColumn.size() && totalColumn[c]);
      const bool label = r < sheet.HeadingRows || c < sheet.LabelColumns;
      const std::string text(cell);
      lxw_error error = LXW_NO_ERROR;
      if (sheet.LinksToSheets && c == 0 && r >= sheet.HeadingRows) {
        if (std::find(names.begin(), names.end(), text) != names.end()) {
          const std::string& name = text;
          std::string quoted;
          for (const char ch : name) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
          const std::string url = "internal:'" + quoted + "'!A1";
          error = worksheet_write_url_opt(worksheet, row, column, url.c_str(), formats.Link(), name.c_str(), nullptr);
          if (Failed(error)) return error;
          continue;
        }
      }
      const int decimals = label ? -1 : NumberDecimals(cell);
      if (decimals >= 0) {
        double value = 0;
        std::from_chars(cell.data(), cell.data() + cell.size(), value);
        error = worksheet_write_number(worksheet, row, column, value, formats.Number(decimals, bold));
      } else {
        error = worksheet_write_string(worksheet, row, column, text.c_str(), formats.Text(bold));
      }
      if (Failed(error)) return error;
    }
  }
  return WriteShading(worksheet, sheet, lines, totalColumn);
}

}  // namespace

std::vector<std::string> ValidSheetNames(const std::vector<std::string>& names) {
  constexpr size_t kMaxUnits = 31;
  std::vector<std::string> valid;
  std::vector<std::string> taken;  // lower case, for the clash test
  for (const std::string& name : names) {
    std::string clean;
    for (const char c : name) {
      const bool forbidden = c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\';
      clean += forbidden || c == '\t' || c == '\r' || c == '\n' ? '_' : c;
    }
    while (!clean.empty() && clean.front() == '\'') clean.erase(clean.begin());
    while (!clean.empty() && clean.back() == '\'') clean.pop_back();
    if (clean.empty()) clean = "Sheet";
    std::string candidate(Utf16Prefix(clean, kMaxUnits));
    for (int n = 2; std::find(taken.begin(), taken.end(), AsciiLower(candidate)) != taken.end() ||
                    AsciiLower(candidate) == "history";
         ++n) {
      std::string suffix(1, '(');
      suffix += std::to_string(n);
      suffix += ')';
      candidate = std::string(Utf16Prefix(clean, kMaxUnits - Utf16Length(suffix))) + suffix;
    }
    taken.push_back(AsciiLower(candidate));
    valid.push_back(candidate);
  }
  return valid;
}

bool XlsxAvailable() { return true; }

bool WriteXlsx(const std::vector<XlsxSheet>& sheets, const std::string& path, std::string& message) {
  std::vector<std::vector<std::string_view>> lines;
  lines.reserve(sheets.size());
  for (const XlsxSheet& sheet : sheets) {
    lines.push_back(SplitLines(sheet.TabText));
    size_t columns = 0;
    for (const std::string_view line : lines.back()) {
      columns = std::max(columns, static_cast<size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
    }
    if (lines.back().size() > kXlsxMaxRows || columns > kXlsxMaxColumns) {
      message = messages::XlsxTooLarge(sheet.Name, lines.back().size(), columns);
      return false;
    }
  }
  std::vector<std::string> givenNames;
  for (const XlsxSheet& sheet : sheets) givenNames.push_back(sheet.Name);
  const std::vector<std::string> names = ValidSheetNames(givenNames);

  // Rows go to disk as they are written, so a large table needs little
  // memory; the rows are written in order, as this mode wants.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  // The workbook is written under a temporary name beside the target and
  // takes its place only once it is whole; declared first, so that a
  // workbook closed on a failure is closed before the temporary file goes.
  SystemError error;
  const std::unique_ptr<platform::ReplacingFile> target = platform::ReplacingFile::Create(path, error);
  if (target == nullptr) {
    message = CannotWriteMessage(path, error);
    return false;
  }
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(target->WritingPath().c_str(), &options));
  if (!workbook) {
    message = FailureMessage(path, LXW_ERROR_CREATING_XLSX_FILE);
    return false;
  }
  lxw_doc_properties properties{};
  properties.created = kFixedDocumentTime;
  workbook_set_properties(workbook.get(), &properties);
  Formats formats(workbook.get());
  for (size_t s = 0; s < sheets.size(); ++s) {
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), names[s].c_str());
    if (worksheet == nullptr) {
      message = FailureMessage(path, LXW_ERROR_SHEETNAME_ALREADY_USED);
      return false;
    }
    if (const lxw_error error = WriteSheet(worksheet, sheets[s], lines[s], names, formats); Failed(error)) {
      message = FailureMessage(path, error);
      return false;
    }
  }
  const lxw_error closed = workbook_close(workbook.release());
  if (Failed(closed)) {
    message = FailureMessage(path, closed);
    return false;
  }
  if (!target->Commit(error)) {
    message = CannotWriteMessage(path, error);
    return false;
  }
  return true;
}

}  // namespace corvane
