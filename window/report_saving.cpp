#include "report_saving.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <array>

#include "platform.h"
#include "window_texts.h"

namespace corvane {
namespace {

constexpr std::array<SaveFormat, 3> kSaveFormats = {{
    {window_texts::kSaveFormatCsvExcel, "csv", TableFormat::Csv, OutputEncoding::Utf8Bom},
    {window_texts::kSaveFormatCsvShiftJis, "csv", TableFormat::Csv, OutputEncoding::Windows31J},
    {window_texts::kSaveFormatTab, "txt", TableFormat::Tsv, OutputEncoding::Utf8Bom},
}};

}  // namespace

std::span<const SaveFormat> SaveFormats() { return kSaveFormats; }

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

bool SaveReportText(Platform& platform, QWidget* owner, const QString& text, const QString& startFolder) {
  QStringList filters, suffixes;
  for (const SaveFormat& format : SaveFormats()) {
    filters << QString::fromUtf8(format.Filter);
    suffixes << QString::fromUtf8(format.Suffix);
  }
  const QString startName = QDir(startFolder).filePath(QString::fromUtf8(window_texts::kSaveDefaultName) + u'.' +
                                                       QString::fromUtf8(SaveFormats().front().Suffix));
  const std::optional<SaveChoice> choice =
      platform.ChooseSaveFile(owner, startName, QString::fromUtf8(window_texts::kSaveDialogTitle), filters, suffixes);
  if (!choice) return false;
  const size_t format = std::min(static_cast<size_t>(std::max(choice->FilterIndex, 0)), SaveFormats().size() - 1);
  const QString& path = choice->FullPath;

  QByteArray bytes;
  QString refusal;
  if (!EncodeReport(text, format, bytes, refusal)) {
    platform.ShowMessage(owner, MessageStyle::Warning, refusal);
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    platform.ShowMessage(owner, MessageStyle::Warning,
                         QString::fromUtf8(window_texts::kCannotSave) + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") +
                             file.errorString());
    return false;
  }
  return true;
}

}  // namespace corvane
