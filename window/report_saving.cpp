/*
 * Turns a report into a file in one of the formats of a fixed table, whose index serves as the
 * format's number throughout. The save dialog offers the table's entries, and the index it returns
 * decides whether the workbook writer is called or the text is encoded to bytes and written.
 * Problems on either way are gathered as one text, shown as a single warning. For remembering a
 * format, its index is turned into a key and back.
 */
#include "report_saving.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "platform.h"
#include "window_texts.h"

namespace corvane {
namespace {

// The position of a row is its format number, and row 0 is what SaveFormatNamed falls back to. Two
// rows share the suffix csv, so the row chosen, not the file's name, settles the encoding.
constexpr std::array<SaveFormat, 4> kSaveFormats = {{
    {window_texts::kSaveFormatXlsx, "xlsx", TableFormat::Tsv, OutputEncoding::Utf8, true, "xlsx", ""},
    {window_texts::kSaveFormatCsvExcel, "csv", TableFormat::Csv, OutputEncoding::Utf8Bom, false, "csv", "utf-8-bom"},
    {window_texts::kSaveFormatCsvShiftJis, "csv", TableFormat::Csv, OutputEncoding::Windows31J, false, "csv", "cp932"},
    {window_texts::kSaveFormatTab, "txt", TableFormat::Tsv, OutputEncoding::Utf8Bom, false, "tsv", "utf-8-bom"},
}};

}  // namespace

std::span<const SaveFormat> SaveFormats() { return kSaveFormats; }

// `format` must be below the number of formats, as it is not limited here. On false, `bytes` is
// left as it was.
bool EncodeReport(const QString& text, size_t format, QByteArray& bytes, QString& message) {
  const SaveFormat& chosen = SaveFormats()[format];
  std::string encoded, refusal;
  if (!EncodeOutputText(TableText(text.toStdString(), chosen.Table), chosen.Encoding, encoded, refusal)) {
    message = QString::fromStdString(refusal);
    return false;
  }
  bytes = QByteArray::fromStdString(encoded);
  return true;
}

// An index past the end gives the last entry's key: 9 becomes 3, hence "tsv:utf-8-bom".
QString SaveFormatKey(size_t format) {
  const SaveFormat& entry = SaveFormats()[std::min(format, SaveFormats().size() - 1)];
  return QString::fromUtf8(entry.FormatName) + u':' + QString::fromUtf8(entry.EncodingName);
}

size_t SaveFormatNamed(const QString& key) {
  for (size_t i = 0; i < SaveFormats().size(); ++i) {
    if (SaveFormatKey(i) == key) return i;
  }
  return 0;
}

bool SaveReportText(Platform& platform, QWidget* owner, const QString& text, const SaveStart& start,
                    const WorkbookWriter& workbook, SaveChoice* saved) {
  QStringList filters, suffixes;
  for (const SaveFormat& format : SaveFormats()) {
    filters << QString::fromUtf8(format.Filter);
    suffixes << QString::fromUtf8(format.Suffix);
  }
  const size_t startFormat = std::min(start.Format, SaveFormats().size() - 1);
  const QString startName = QDir(start.Folder).filePath(QString::fromUtf8(window_texts::kSaveDefaultName) + u'.' +
                                                        QString::fromUtf8(SaveFormats()[startFormat].Suffix));
  const std::optional<SaveChoice> choice = platform.ChooseSaveFile(
      owner, startName, QString::fromUtf8(window_texts::kSaveDialogTitle), filters, suffixes, static_cast<int>(startFormat));
  if (!choice) return false;
  // Negative values are raised to 0 before the cast, since as size_t they would turn huge and end
  // up as the last format: -1 gives 0, and 7 gives 3.
  const size_t format = std::min(static_cast<size_t>(std::max(choice->FilterIndex, 0)), SaveFormats().size() - 1);
  const QString& path = choice->FullPath;

  // Encoding a large report, and the copies on the way, may run out of
  // memory; the window says so and stays as it was.
  QString failure;
  try {
    QByteArray bytes;
    std::string message;
    if (SaveFormats()[format].Workbook) {
      if (!workbook) {
        failure = QString::fromUtf8(window_texts::kSaveNoReport);
      } else if (!workbook(path.toStdString(), message)) {
        failure = QString::fromStdString(message);
      }
    } else if (EncodeReport(text, format, bytes, failure) &&  // a character the encoding cannot hold: `failure` says it
        !WriteBytesFile(path.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                        message)) {
      failure = QString::fromStdString(message);
    }
  } catch (const std::bad_alloc&) {
    failure = QString::fromUtf8(window_texts::kSaveOutOfMemory);
  } catch (...) {
    failure = QString::fromUtf8(window_texts::kSaveFailedUnexpectedly);
  }
  // An empty `failure` is what counts as written, so a workbook writer that returns false has to
  // give a message too.
  if (!failure.isEmpty()) {
    platform.ShowMessage(owner, MessageStyle::Warning, failure);
    return false;
  }
  if (saved != nullptr) *saved = SaveChoice{path, static_cast<int>(format)};
  return true;
}

}  // namespace corvane
