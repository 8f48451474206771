/*
 * Fills the progress text's template with a file name and digit-grouped byte counts.
 */
#include "read_progress.h"

#include <QLocale>

#include "window_texts.h"

namespace corvane {

QString ReadProgressText(const QString& fileName, uint64_t fileSize, uint64_t bytesRead) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  // A single arg call replaces all places at once, so a "%2" within the file name is left alone.
  return QString::fromUtf8(window_texts::kReadProgress)
      .arg(fileName, japanese.toString(static_cast<qulonglong>(fileSize)),
           japanese.toString(static_cast<qulonglong>(bytesRead)));
}

}  // namespace corvane
