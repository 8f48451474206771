/*
 * Turns finished report texts into workbook sheets, with a contents sheet before them and a notes
 * sheet after. A WorkbookTable takes the selection's rows and the data set names from the store
 * and request, then SetText cuts the text into parts by offset. ReportWorkbook gathers such tables
 * with a WorkbookRecord and settles the sheet names first, because the contents rows quote them.
 * It also reads the input files for the notes while it is constructed, so Sheets only puts
 * together what is ready. A table needs its text before it goes into a ReportWorkbook.
 */
#include "aggregation/report_workbook.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "aggregation/aggregation_texts.h"
#include "core/platform/file_digest.h"
#include "core/platform/platform.h"
#include "core/notices/notices.h"
#include "core/platform/byte_source.h"
#include "core/platform/system_error.h"
#include "core/text/text_format.h"

namespace corvane {
namespace {

namespace texts = aggregation_texts;

// The report's heading rows and label columns: one of each, but a report
// without the name column has no label column.
constexpr uint32_t kHeadingRows = 1;

// Adds one row of exactly two cells. The contents and notes texts are built from such rows, so
// their sheets have two columns throughout.
void AppendRow(std::string& text, std::string_view item, std::string_view value) {
  // A TAB or a line end in a name would split the row; they show as spaces.
  auto clean = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) {
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return out;
  };
  text += clean(item);
  text += '\t';
  text += clean(value);
  text += "\r\n";
}

std::string Joined(const ListSnapshot& list) {
  std::string joined;
  for (size_t i = 0; i < list.Texts.size(); ++i) {
    // A tick list shorter than the texts counts the rest as unticked, which also keeps the index
    // in range.
    if (i >= list.Ticked.size() || !list.Ticked[i]) continue;
    if (!joined.empty()) joined += texts::kNoteSeparator;
    joined += list.Texts[i];
  }
  return joined.empty() ? std::string(texts::kNoteNone) : joined;
}

// The flags and captions share N, so lists of different lengths do not compile and the loop needs
// no bounds check.
template <size_t N>
std::string Boxes(const std::array<bool, N>& ticked, const std::array<const char*, N>& captions) {
  std::string joined;
  for (size_t i = 0; i < N; ++i) {
    if (!ticked[i]) continue;
    if (!joined.empty()) joined += texts::kNoteSeparator;
    joined += captions[i];
  }
  return joined.empty() ? std::string(texts::kNoteNone) : joined;
}

std::string_view MethodName(ReportMethod method) {
  switch (method) {
    case ReportMethod::InOut: return texts::kMethodInOut;
    case ReportMethod::OD: return texts::kMethodOD;
    case ReportMethod::ODTable: return texts::kMethodODTable;
  }
  return {};
}

std::string_view OnOff(bool on) { return on ? texts::kNoteOn : texts::kNoteOff; }

// Month and Day count from 1; SecondOfDay runs from 0 to 86399, also for times before 1970.
struct CivilTime {
  int64_t Year, Month, Day, SecondOfDay;
};

CivilTime Civil(int64_t seconds) {
  // Rounds down, not toward zero, so that a time before 1970 falls on the right day: -1 gives day
  // -1 and second 86399 of it.
  const auto days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t inDay = seconds - days * 86400;
  // Days to a civil date (proleptic Gregorian), exact for any day.
  const int64_t z = days + 719468;
  // Counts in eras of 400 years, which are 146097 days each. The years begin on 1 March, which
  // puts the leap day last. Second 0 has z = 719468, so era 4 and doe 135080.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365: for doe 135080 this is (135080 - 92 + 3 - 0) /
  // 365 = 369.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Day 306 of the year gives mp 10, hence day 1 and month 1 below.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March year before, so they need one more: 369 + 1600 + 1 =
  // 1970.
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day, inDay};
}

std::string TwoDigits(int64_t n) {
  // Begins with one zero for a single digit and with nothing otherwise; the number must not be
  // negative.
  std::string digits(n < 10 ? 1 : 0, '0');
  digits += std::to_string(n);
  return digits;
}

// The UTC time of a file's stamp, YYYY-MM-DD HH:MM:SS UTC.
std::string UtcTime(int64_t seconds) {
  const CivilTime t = Civil(seconds);
  // Second 3725 of the day shows as 01:02:05: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5.
  return UtcDate(seconds) + " " + TwoDigits(t.SecondOfDay / 3600) + ":" + TwoDigits(t.SecondOfDay / 60 % 60) + ":" +
         TwoDigits(t.SecondOfDay % 60) + " UTC";
}

// A value outside the three gives an empty name, and ReportWorkbook leaves out the encoding row
// for an empty one.
std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8WithErrors: return texts::kNoteUtf8WithErrors;
    case TextEncoding::Windows31J: return "Shift_JIS (CP932)";
  }
  return {};
}

}  // namespace

WorkbookRecord NewWorkbookRecord(const std::vector<Notice>& notices) {
  WorkbookRecord record;
  record.Program = std::string(texts::kProgram) + " " + CORVANE_VERSION;
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr) {
    int64_t given = 0;
    const std::string_view text(epoch);
    // The whole value has to be a number. "1700000000" is taken, but "1700000000x" stops before
    // its end and leaves the clock's time, as do an empty value and one too large for 64 bits.
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), given);
        error == std::errc() && end == text.data() + text.size()) {
      now = given;
    }
  }
  record.Date = UtcDate(now);
  for (const Notice& notice : notices) record.NoticeLines.push_back(NoticeLine(notice));
  return record;
}

InputFileRecord ODFileRecord(const std::string& path, const ODInputChoice& input, const std::string& options) {
  namespace at = aggregation_texts;
  InputFileRecord file{at::kRoleODFile, path, at::kShapeAuto, options, true};
  switch (input.Format) {
    case ODFormat::Auto: break;
    case ODFormat::Matrix: file.Shape = at::kShapeMatrix; break;
    case ODFormat::Long: file.Shape = at::kShapeLong; break;
    case ODFormat::Omx: file.Shape = at::kShapeOmx; file.Text = false; break;
  }
  // Only the automatic choice opens the file here. One that cannot be opened keeps the automatic
  // shape and stays marked as text; DescribeInputFile gives the reason later.
  if (input.Format == ODFormat::Auto) {
    SystemError error;
    const auto source = FileByteSource::Open(path, error);
    if (source && HasHdf5Signature(*source)) {
      file.Shape = at::kShapeOmx;
      file.Text = false;
    }
  }
  return file;
}



std::string UtcDate(int64_t seconds) {
  const CivilTime t = Civil(seconds);
  return std::to_string(t.Year) + "-" + TwoDigits(t.Month) + "-" + TwoDigits(t.Day);
}

FileFacts DescribeInputFile(const std::string& path, bool text) {
  FileFacts facts;
  SystemError error;
  const std::unique_ptr<platform::ReadOnlyFile> file = platform::ReadOnlyFile::Open(path, error);
  if (!file) {
    // Size, Modified and Encoding stay empty on this path.
    facts.Sha256 = SystemErrorText(error);
    return facts;
  }
  const platform::FileStamp& stamp = file->OpenedStamp();
  facts.Size = std::to_string(stamp.Size) + texts::kNoteBytes;
  facts.Modified = UtcTime(stamp.ModifiedSeconds);
  if (!platform::Sha256OfFile(path, facts.Sha256, error)) facts.Sha256 = SystemErrorText(error);
  if (text) {
    // A failure to open here leaves the encoding empty and does not disturb the digest already
    // found.
    if (const auto source = FileByteSource::Open(path, error)) {
      facts.Encoding = EncodingName(DetectTextFormat(*source).Encoding);
    }
  }
  return facts;
}

namespace {

// 備考's rows of one report's selection.
std::string SelectionRows(const ODStore& store, const ReportRequest& request) {
  std::string text;
  AppendRow(text, texts::kNoteMethod, MethodName(request.Method));
  std::string dataSets;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    // The same rule as for ticked lists: a data set beyond the end of the flags is not selected.
    if (j >= request.Options.SelectedDataSets.size() || !request.Options.SelectedDataSets[j]) continue;
    if (!dataSets.empty()) dataSets += texts::kNoteSeparator;
    dataSets += store.DataSets[j].Name;
  }
  AppendRow(text, texts::kNoteDataSets, dataSets.empty() ? std::string(texts::kNoteNone) : dataSets);
  AppendRow(text, texts::kNoteOriginZones, Joined(request.Lists.OriginZones));
  AppendRow(text, texts::kNoteOriginGroups, Joined(request.Lists.OriginGroups));
  // The in-out report has origins only, so destination rows would describe a selection it does not
  // use.
  if (request.Method != ReportMethod::InOut) {
    AppendRow(text, texts::kNoteDestZones, Joined(request.Lists.DestZones));
    AppendRow(text, texts::kNoteDestGroups, Joined(request.Lists.DestGroups));
  }
  if (request.Method == ReportMethod::OD) {
    AppendRow(text, texts::kNoteValues, Boxes(request.Options.ODValues, texts::kODValueCaptions));
  } else if (request.Method == ReportMethod::InOut) {
    AppendRow(text, texts::kNoteValues, Boxes(request.Options.InOutValues, texts::kInOutValueCaptions));
  } else {
    AppendRow(text, texts::kNoteOwnZone, OnOff(request.Table.OwnZoneFlows));
    AppendRow(text, texts::kNoteOthers, OnOff(request.Table.Others));
  }
  if (request.Method == ReportMethod::InOut) AppendRow(text, texts::kNoteEachArea, OnOff(request.Options.EachArea));
  AppendRow(text, texts::kNoteNameColumn, OnOff(request.Options.NameColumn));
  if (request.Options.Compare.On()) AppendRow(text, texts::kNoteCompareBase, request.Options.Compare.BaseName());
  return text;
}

}  // namespace

Shading TableShading(bool shaded, std::string_view blockTitle) {
  // The prefixes decide, so the rest of a title does not matter. An empty title, as for an OD
  // table outside a comparison, falls through to the sequential scale.
  if (!shaded) return {};
  if (blockTitle.starts_with(aggregation_texts::kCompareDifferencePrefix)) return {ShadeScale::Diverging, 0};
  if (blockTitle.starts_with(aggregation_texts::kCompareRatioPrefix)) return {ShadeScale::Diverging, 1, 2};
  return {ShadeScale::Sequential, 0};
}

WorkbookTable::WorkbookTable(const ODStore& store, const ReportRequest& request)
    : selection_(SelectionRows(store, request)),
      labelColumn_(request.Options.NameColumn || request.Method == ReportMethod::ODTable),
      odTable_(request.Method == ReportMethod::ODTable),
      compared_(request.Options.Compare.On()) {
  // The names are copied in store order, because SetText matches the OD tables to them by position
  // and no longer has the store.
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    if (j < request.Options.SelectedDataSets.size() && request.Options.SelectedDataSets[j]) {
      dataSets_.push_back(store.DataSets[j].Name);
    }
  }
  // This one part carries the sheet name and contents line for SetText to start from; its length
  // is 0 until a text is set.
  parts_.push_back({texts::kReportSheet, 0, 0, std::string(MethodName(request.Method)), Shading{}});
}

WorkbookTable::WorkbookTable(std::string reportText, const ODStore& store, const ReportRequest& request)
    : WorkbookTable(store, request) {
  SetText(std::move(reportText));
}

void WorkbookTable::SetText(std::string reportText) {
  // The view must be taken from text_ after the move, and the parts keep offsets into it, not
  // pointers, so moving the table leaves them valid.
  text_ = std::move(reportText);
  const std::string_view text = text_;
  if (!odTable_ && !compared_) {
    parts_.front().Length = text.size();
    return;
  }
  // The text's tables, an empty line between. Against a base, a table that
  // begins with a line of one cell begins a block (「値」, 「差（…）」, 「比（…）」)
  // and that line is its title. The OD table gives a sheet per data set of
  // each block; another report a sheet per block.
  const std::string report = parts_.front().Name;
  // Both values are copied out before the clear, which destroys the part they come from.
  const std::string what = parts_.front().What;
  parts_.clear();
  std::string_view title;
  size_t j = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n\r\n", start);
    // The table keeps its own line end and loses only the empty line. In "A\tB\r\n\r\nC\tD\r\n"
    // the match is at 3, so the first table is 0 to 5 and the next starts at 7; the last one ends
    // at the text's end.
    end = end == std::string_view::npos ? text.size() : end + 2;
    size_t body = start;
    const size_t lineEnd = text.find("\r\n", start);
    const std::string_view first = text.substr(start, (lineEnd == std::string_view::npos ? end : lineEnd) - start);
    const bool startsBlock = compared_ && first.find('\t') == std::string_view::npos;
    if (startsBlock) {
      // The title stays in force for the following tables until another block begins, while the
      // body skips its line so that the heading row comes first on the sheet.
      title = first;
      body = std::min(end, lineEnd + 2);
      // Each block goes through the data sets again from the first.
      j = 0;
    }
    // The block's short name: its title up to the bracket (値, 差, 比).
    const std::string_view label = title.substr(0, title.find("（"));
    if (odTable_) {
      // A table beyond the selected data sets falls back to the report's name.
      std::string name = j < dataSets_.size() ? dataSets_[j] : std::string(report);
      if (!label.empty()) name += texts::kNoteSeparatorShort + std::string(label);
      parts_.push_back({name, body, end - body,
                        texts::ODTableSheet(j < dataSets_.size() ? dataSets_[j] : name) +
                            (title.empty() ? "" : " " + std::string(title)),
                        TableShading(true, title)});
      ++j;
    } else if (startsBlock || parts_.empty()) {
      std::string name(report);
      if (!label.empty()) name += texts::kNoteSeparatorShort + std::string(label);
      parts_.push_back({name, body, end - body, what + (title.empty() ? "" : " " + std::string(title)),
                        TableShading(true, title)});
    } else {
      // Only comparisons of other reports come here: a further table of the same block stretches
      // the last part to its end, taking in the empty line between.
      parts_.back().Length = end - parts_.back().Start;
    }
    start = end + 2;
  }
}

ReportWorkbook::ReportWorkbook(std::string reportText, const ODStore& store, const ReportRequest& request,
                               const WorkbookRecord& record)
    : ReportWorkbook(std::vector<WorkbookTable>{WorkbookTable(std::move(reportText), store, request)}, record) {}

ReportWorkbook::ReportWorkbook(std::vector<WorkbookTable> tables, const WorkbookRecord& record)
    : tables_(std::move(tables)) {
  // The sheets' names as the workbook will have them, so that 目次 names
  // and links them as they are.
  std::vector<std::string> names{texts::kContentsSheet};
  for (const WorkbookTable& table : tables_) {
    for (const WorkbookTable::Part& part : table.parts_) names.push_back(part.Name);
  }
  names.push_back(texts::kNotesSheet);
  names = ValidSheetNames(names);
  // Entry 0 is the contents sheet, so the parts begin at 1. This relies on ValidSheetNames
  // returning one name per entry in the same order, as the loops here and above run alike.
  size_t n = 1;
  for (WorkbookTable& table : tables_) {
    for (WorkbookTable::Part& part : table.parts_) part.Name = names[n++];
  }

  AppendRow(contents_, texts::kContentsSheetColumn, texts::kContentsWhatColumn);
  for (const WorkbookTable& table : tables_) {
    for (const WorkbookTable::Part& part : table.parts_) AppendRow(contents_, part.Name, part.What);
  }
  AppendRow(contents_, names.back(), texts::kNotesSheetWhat);

  AppendRow(notes_, texts::kNoteItemColumn, texts::kNoteValueColumn);
  AppendRow(notes_, texts::kNoteProgram, record.Program);
  AppendRow(notes_, texts::kNoteDate, record.Date);
  for (const InputFileRecord& file : record.Files) {
    // Reads the file now, so the notes show its state when the workbook is constructed, not when
    // Sheets is called.
    const FileFacts facts = DescribeInputFile(file.Path, file.Text);
    AppendRow(notes_, file.Role, file.Path);
    AppendRow(notes_, texts::kNoteShape, file.Shape);
    if (!facts.Encoding.empty()) AppendRow(notes_, texts::kNoteEncoding, facts.Encoding);
    if (!file.Options.empty()) AppendRow(notes_, texts::kNoteOptions, file.Options);
    AppendRow(notes_, texts::kNoteSize, facts.Size);
    AppendRow(notes_, texts::kNoteModified, facts.Modified);
    AppendRow(notes_, texts::kNoteSha256, facts.Sha256);
  }
  for (size_t t = 0; t < tables_.size(); ++t) {
    // A numbered row sets the selections apart only where there are several tables.
    if (tables_.size() > 1) AppendRow(notes_, texts::TableNumber(t + 1), "");
    notes_ += tables_[t].selection_;
  }
  if (record.NoticeLines.empty()) {
    AppendRow(notes_, texts::kNoteNotices, texts::kNoteNone);
  } else {
    for (const std::string& line : record.NoticeLines) AppendRow(notes_, texts::kNoteNotices, line);
  }
}

std::vector<XlsxSheet> ReportWorkbook::Sheets() const {
  // Passed where a report gives its label columns, 0 or 1: both columns of the contents and notes
  // are labels, not values.
  constexpr uint32_t kAllText = 2;
  std::vector<XlsxSheet> sheets;
  sheets.push_back({texts::kContentsSheet, contents_, kHeadingRows, kAllText, true});
  for (const WorkbookTable& table : tables_) {
    const std::string_view text = table.text_;
    for (const WorkbookTable::Part& part : table.parts_) {
      // The sheets follow the order in which the constructor listed the names, so the contents
      // rows match them one by one.
      sheets.push_back(
          {part.Name, text.substr(part.Start, part.Length), kHeadingRows, table.labelColumn_ ? 1u : 0u, false, part.Shade});
    }
  }
  sheets.push_back({texts::kNotesSheet, notes_, kHeadingRows, kAllText, false});
  return sheets;
}

}  // namespace corvane
