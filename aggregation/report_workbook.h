// A report as an Excel workbook: 「目次」 first, then the report (one sheet,
// or one sheet per data set for the OD table), then 「備考」, which says
// what made it: the program, the day, the input files, the selection and
// the notices of the reads. Both front ends make their workbooks here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "aggregation/report_request.h"
#include "core/formats/od_formats.h"
#include "core/formats/xlsx_writer.h"
#include "core/store/notice.h"
#include "core/store/od_store.h"

namespace corvane {

// How a table of a report is shaded, on screen and in a workbook: a plain
// report not at all; the OD table and a comparison's blocks by the block's
// title (`blockTitle`, empty outside a comparison): 「差（…）」 diverging
// around 0, 「比（…）」 around 1 from 0.5 to 2, anything else sequential.
Shading TableShading(bool shaded, std::string_view blockTitle);

// One input file, as 備考 names it.
struct InputFileRecord {
  std::string Role;     // 「OD行列ファイル」, 「グループ定義ファイル」, …
  std::string Path;     // as the user gave it (UTF-8)
  std::string Shape;    // how it was read: 「OD行列ファイル」, 「縦持ちの表」, 「OMX」
  std::string Options;  // the reading options as given; empty for none
  bool Text = true;     // a text file, whose encoding 備考 names
};

// What 備考 says besides the selection, which it takes from the request.
struct WorkbookRecord {
  std::string Program;  // the program and its version
  std::string Date;     // the day it was made, YYYY-MM-DD
  std::vector<InputFileRecord> Files;
  std::vector<std::string> NoticeLines;  // the notices of the reads, one line each
};

// One report's part of a workbook, made while its store is at hand: its
// text, its sheets (one, or one per data set for the OD table) and what
// 備考 says of its selection.
class WorkbookTable {
 public:
  WorkbookTable(std::string reportText, const ODStore& store, const ReportRequest& request);
  // Without the text yet, for a front end that keeps what a report was
  // made of and gives its text when it is saved.
  WorkbookTable(const ODStore& store, const ReportRequest& request);
  void SetText(std::string reportText);
  std::string_view Text() const { return text_; }
  // The OD table or a comparison: its tables are shaded by value.
  bool Shaded() const { return odTable_ || compared_; }

 private:
  friend class ReportWorkbook;
  struct Part {
    std::string Name;
    size_t Start, Length;  // within the text
    std::string What;      // its line in 目次
    Shading Shade;
  };
  std::string text_;
  std::vector<Part> parts_;
  std::string selection_;  // 備考's rows of the selection
  bool labelColumn_ = true;
  bool odTable_ = false;
  bool compared_ = false;  // against a base: blocks, each under its title
  std::vector<std::string> dataSets_;  // the selected data sets' names, in store order
};

// The workbook: 「目次」, every table's sheets in order, 「備考」.
class ReportWorkbook {
 public:
  ReportWorkbook(std::vector<WorkbookTable> tables, const WorkbookRecord& record);
  // One report.
  ReportWorkbook(std::string reportText, const ODStore& store, const ReportRequest& request,
                 const WorkbookRecord& record);

  std::vector<XlsxSheet> Sheets() const;

 private:
  std::vector<WorkbookTable> tables_;
  std::string contents_;
  std::string notes_;
};

// The facts of an input file that 備考 gives: its size, when it was last
// changed (local time, YYYY-MM-DD HH:MM:SS) and its SHA-256; a file that
// cannot be read gives the reason in place of the digest.
struct FileFacts {
  std::string Size;
  std::string Modified;
  std::string Sha256;
  std::string Encoding;  // text files only: as the readers take it
};
FileFacts DescribeInputFile(const std::string& path, bool text);

// The day of a time in seconds since 1970 (UTC), YYYY-MM-DD.
std::string UtcDate(int64_t seconds);

// A new record for a workbook made now: the program and its version, and
// today (UTC), or the day of SOURCE_DATE_EPOCH where it is set, so that a
// workbook can be made again byte for byte.
WorkbookRecord NewWorkbookRecord(const std::vector<Notice>& notices);

// The OD file's entry in 備考, read as `input` chose (its shape found out
// where the choice is automatic); `options`: the reading options as given.
InputFileRecord ODFileRecord(const std::string& path, const ODInputChoice& input, const std::string& options);

}  // namespace corvane
