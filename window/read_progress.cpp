#include "read_progress.h"

#include <QLocale>

namespace corvane {

QString ReadProgressText(const QString& fileName, uint64_t fileSize, uint64_t bytesRead) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  return QStringLiteral("「%1」（%2 バイト）を読み込んでいます…\n読み込んだバイト数: %3")
      .arg(fileName, japanese.toString(static_cast<qulonglong>(fileSize)),
           japanese.toString(static_cast<qulonglong>(bytesRead)));
}

}  // namespace corvane
