// Writing a report to a file: the one way the window saves a result, from
// the menu and from the result view alike.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>

#include <QByteArray>
#include <QString>

#include "core/text/text_output.h"

class QWidget;

namespace corvane {

class Platform;
struct SaveChoice;


// One way of writing a report, as the save dialog offers it.
struct SaveFormat {
  const char* Filter;  // the dialog's entry, "description (*.suffix)"
  const char* Suffix;  // what the dialog adds to a name typed without one
  TableFormat Table;
  OutputEncoding Encoding;
  bool Workbook = false;  // an Excel workbook, written by the WorkbookWriter
  // As corvane-report's --format and --encoding name them (empty: none).
  const char* FormatName = "";
  const char* EncodingName = "";
};

// Writes the report as a workbook at `path`; false with the message.
using WorkbookWriter = std::function<bool(const std::string& path, std::string& message)>;

// The formats in the order the dialog lists them; the first is the default.
std::span<const SaveFormat> SaveFormats();

// The bytes of `text` (a report: cells separated by TAB, lines ending in CR
// LF) in format `format`, an index into SaveFormats(), written by the same
// code as corvane-report's --format and --encoding. False, with the message
// naming the character, when the encoding cannot hold one.
[[nodiscard]] bool EncodeReport(const QString& text, size_t format, QByteArray& bytes, QString& message);

// Where the save dialog starts: a folder, and the entry of SaveFormats()
// chosen at first (which also gives the suggested name its suffix).
struct SaveStart {
  SaveStart(QString folder, size_t format = 0) : Folder(std::move(folder)), Format(format) {}
  QString Folder;
  size_t Format = 0;
};

// The entry of SaveFormats() that `key` names (as SaveFormatKey gives it),
// or 0, the default, for a key no entry has.
size_t SaveFormatNamed(const QString& key);
// A name of entry `format` that stays while the dialog's captions change,
// for remembering it between runs.
QString SaveFormatKey(size_t format);

// Asks where to save, then writes `text` there in the format chosen, by
// the one writer of every output: a file already there is replaced only
// once the new one is whole. True when the file has been written; false
// when the user cancelled or after a warning that says why the file could
// not be written (nothing is written when the text cannot be encoded, and
// running out of memory is told the same way).
// `saved`, when given, is set to the file and the entry chosen once it
// has been written.
bool SaveReportText(Platform& platform, QWidget* owner, const QString& text, const SaveStart& start,
                    const WorkbookWriter& workbook = nullptr, SaveChoice* saved = nullptr);

}  // namespace corvane
