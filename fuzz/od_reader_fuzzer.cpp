// The OD matrix reader on any bytes, from memory. Checks the store's layout
// and, after a true read, the checked form; then compares store and message
// with a plain one-pass reading of the same bytes.
//
// Notices come only after an accepted read and each reads as valid UTF-8.
// The accepted store written out again under plain names (Z0, Z1, …; D0,
// D1, …) is a clean file: it reads back the same, without a notice.
//
// Then the same bytes read by several threads in small chunks, which must
// give exactly the one-thread store, message and notices.
//
// Half of the values of the first byte (divided by 3, the rest choosing the
// threads) read the file in the decimals mode (1 … 6 decimals, the values
// kept in millionths), held to the same checks; its clean copy is written
// with those decimals and reads back as each value rounded to them.
//
// Then the same bytes as a file that changes while it is read: after a
// number of reads (taken from the first byte) the source gives the bytes
// after the first FF FE FD marker instead, while still claiming the first
// size. The reader reads a file more than once, so its passes disagree;
// the store must keep its layout all the same.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/formats/od_reader.h"
#include "core/formats/od_writer.h"
#include "core/notices/notices.h"
#include "core/text/decimal_text.h"
#include "core/text/utf8.h"
#include "fuzz_check.h"
#include "store_checks.h"

namespace {

// Reads come from several threads at once; each takes one version whole.
class ChangingSource final : public corvane::ByteSource {
 public:
  ChangingSource(std::string_view before, std::string_view after, unsigned readsBefore)
      : before_(before), after_(after), readsLeft_(readsBefore) {}
  uint64_t Size() const override { return before_.size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    unsigned left = readsLeft_.load();
    while (left > 0 && !readsLeft_.compare_exchange_weak(left, left - 1)) {
    }
    const std::string_view bytes = left > 0 ? before_ : after_;
    if (offset >= bytes.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }

 private:
  std::string_view before_, after_;
  mutable std::atomic<unsigned> readsLeft_;
};

// Notices only after an accepted read, each one valid UTF-8.
void CheckNotices(const corvane::ReadResult& outcome) {
  FUZZ_CHECK(outcome.Ok() || outcome.Notices.empty());
  for (const corvane::Notice& notice : outcome.Notices) FUZZ_CHECK(corvane::IsValidUtf8(corvane::NoticeLine(notice)));
  FUZZ_CHECK(corvane::IsValidUtf8(corvane::NoticeSummary(outcome.Notices)));
}

// `store` (accepted, no data set empty) under plain names, written and read
// back in its mode: the same numbers (rounded to its decimals) and no
// notice.
void CheckCleanCopy(const corvane::ODStore& store) {
  corvane::ODStore clean = store;
  for (size_t d = 0; d < clean.DataSets.size(); ++d) {
    const corvane::DataSetInfo& info = clean.DataSets[d];
    clean.DataSets[d].Name = "D" + std::to_string(d);
    for (int32_t j = 0; j < info.RowCount; ++j) {
      clean.RowNames[static_cast<size_t>(info.RowNameStart + j)] = "Z" + std::to_string(j);
      clean.ColNames[static_cast<size_t>(info.ColNameStart + j)] = "Z" + std::to_string(j);
    }
  }
  std::string text, message;
  FUZZ_CHECK(corvane::WriteODMatrixText(clean, text, message));
  int64_t step = 1;
  for (int k = store.Decimals; k > 0 && k < corvane::kMaxDecimals; ++k) step *= 10;
  // A value just below 2^31 may round up to it, which no read accepts.
  bool inRange = true;
  auto roundAll = [&](auto& values) {
    for (int64_t& v : values) {
      v = corvane::RoundMicros(v, store.Decimals) * step;
      inRange = inRange && v >= -corvane::kMaxCellMicros && v <= corvane::kMaxCellMicros;
    }
  };
  roundAll(clean.MicroFlows);
  roundAll(clean.MicroIntraFlows);
  corvane::MemoryByteSource written(text);
  corvane::ODStore back;
  corvane::ReadOptions options;
  options.Decimals = store.Decimals;
  const corvane::ReadResult outcome = corvane::ReadODSource(written, back, options);
  if (!inRange) {
    FUZZ_CHECK(outcome.Status == corvane::ReadStatus::Rejected);
    return;
  }
  FUZZ_CHECK(outcome.Ok() && outcome.Notices.empty());
  FUZZ_CHECK(back.Flows == clean.Flows && back.IntraFlows == clean.IntraFlows && back.RowNames == clean.RowNames);
  FUZZ_CHECK(back.Decimals == clean.Decimals && back.MicroFlows == clean.MicroFlows &&
             back.MicroIntraFlows == clean.MicroIntraFlows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::MemoryByteSource source(bytes);
  corvane::ReadOptions mode;
  mode.Decimals = size > 0 ? corvane::fuzz::DecimalsOf(static_cast<unsigned char>(data[0] / 3)) : 0;
  corvane::ODStore store;
  // Whatever the store held before is replaced.
  store.DataSets.resize(3);
  store.Flows.assign(7, 1);
  store.MicroIntraFlows.assign(2, 1);
  const corvane::ReadResult outcome = corvane::ReadODSource(source, store, mode);
  FUZZ_CHECK(!outcome.Ok() || store.Decimals == mode.Decimals);
  FUZZ_CHECK(outcome.Status != corvane::ReadStatus::Unreadable);
  corvane::fuzz::CheckODStore(store, outcome);

  // The plain reading is of comma-separated text; a file with a TAB or in
  // UTF-16 may be read converted, and is held to the other checks only.
  const bool converted = bytes.find('\t') != std::string_view::npos || bytes.substr(0, 2) == "\xFF\xFE" ||
                         bytes.substr(0, 2) == "\xFE\xFF";
  if (!converted) {
    const corvane::fuzz::PlainRead plain = corvane::fuzz::ReadODPlainly(source, mode.Decimals);
    corvane::fuzz::CheckSameStore(store, plain.Store);
    FUZZ_CHECK(outcome.Message == plain.Message);
  }
  CheckNotices(outcome);
  if (outcome.Ok() && std::all_of(store.DataSets.begin(), store.DataSets.end(),
                                  [](const corvane::DataSetInfo& d) { return d.RowCount > 0; })) {
    CheckCleanCopy(store);
  }

  if (size >= 2) {
    corvane::ReadOptions options = mode;
    options.Threads = 2 + data[0] % 3;
    options.ChunkBytes = 1 + data[1] % 64;
    corvane::ODStore split;
    const corvane::ReadResult splitOutcome = corvane::ReadODSource(source, split, options);
    corvane::fuzz::CheckSameStore(split, store);
    FUZZ_CHECK(splitOutcome.Ok() == outcome.Ok() && splitOutcome.Message == outcome.Message);
    // Notices and details too: every split gives the one-thread read.
    FUZZ_CHECK(corvane::NoticeLines(splitOutcome.Notices) == corvane::NoticeLines(outcome.Notices));
    FUZZ_CHECK(splitOutcome.Details == outcome.Details && splitOutcome.LooksLikeLongTable == outcome.LooksLikeLongTable);
  }

  const size_t marker = bytes.find("\xFF\xFE\xFD");
  if (marker != std::string_view::npos && size > 0) {
    ChangingSource changing(bytes.substr(0, marker), bytes.substr(marker + 3), data[0] % 8);
    corvane::ODStore changed;
    const corvane::ReadResult changedOutcome = corvane::ReadODSource(changing, changed, mode);
    corvane::fuzz::CheckODStore(changed, changedOutcome);
    // Its texts may be bytes of the later version read as the encoding the
    // first one showed, not UTF-8: a file does this only while the stamp
    // check that follows every file read is about to call it changed.
    FUZZ_CHECK(changedOutcome.Ok() || changedOutcome.Notices.empty());
  }
  return 0;
}
