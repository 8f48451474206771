/*
 * Turns the running counters of a read into the text and percentage for its progress box.
 */
#include "read_progress.h"

#include <QLocale>

#include <algorithm>

#include "window_texts.h"

namespace corvane {

int ReadCount::Percent(uint64_t size) const {
  const int passes = passes_.load(std::memory_order_relaxed);
  if (passes <= 0) return -1;
  const int pass = std::clamp(pass_.load(std::memory_order_relaxed), 0, passes);
  if (pass == passes) return 100;
  // pass_ counts the passes already finished: with pass 1 of 2 half read, 100 × (1 + 0.5) / 2
  // gives 75. An empty file has nothing to divide by, so its pass counts whole.
  const double within =
      size == 0 ? 1.0 : std::min(1.0, static_cast<double>(passBytes_.load(std::memory_order_relaxed)) / static_cast<double>(size));
  return std::clamp(static_cast<int>(100.0 * (pass + within) / passes), 0, 100);
}

WorkProgress ReadProgress(const QString& fileName, uint64_t fileSize, const ReadCount& count) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  return {QString::fromUtf8(window_texts::kReadProgress).arg(fileName, japanese.toString(static_cast<qulonglong>(fileSize))),
          count.Percent(fileSize)};
}

}  // namespace corvane
