// A report as an Excel workbook: 「目次」 first, then the report (one sheet,
// or one sheet per data set for the OD table), then 「備考」, which says
// what made it: the program, the day, the input files, the selection and
// the notices of the reads. Both front ends make their workbooks here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "aggregation/report_request.h"
#include "core/formats/xlsx_writer.h"
#include "core/store/od_store.h"

namespace corvane {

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

// The workbook's texts, which its sheets view.
class ReportWorkbook {
 public:
  // `reportText` is the report's TAB-separated text (kept by reference: it
  // must outlive the workbook); `store` gives the data sets' names.
  ReportWorkbook(std::string_view reportText, const ODStore& store, const ReportRequest& request,
                 const WorkbookRecord& record);

  std::vector<XlsxSheet> Sheets() const;

 private:
  struct Part {
    std::string Name;
    std::string_view Text;
    std::string What;  // its line in 目次
  };
  std::vector<Part> parts_;
  std::string contents_;
  std::string notes_;
  bool labelColumn_ = true;
};

// The notes sheet's rows (項目, 内容) without the heading, one per line:
// exposed for the tests, which read them back from the workbook.
std::string WorkbookNotesText(const ODStore& store, const ReportRequest& request, const WorkbookRecord& record);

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

// The day of a time in seconds since 1970 (UTC), YYYY-MM-DD. The front ends
// date a workbook by SOURCE_DATE_EPOCH where it is set, so that it can be
// made again byte for byte.
std::string UtcDate(int64_t seconds);

}  // namespace corvane
