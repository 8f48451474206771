// The OD matrix reader on any bytes, from memory. Checks the store's layout
// and, after a true read, the checked form; then compares store and message
// with a plain one-pass reading of the same bytes.
//
// Then the same bytes read by several threads in small chunks, which must
// give exactly the one-thread store and message.
//
// Then the same bytes as a file that changes while it is read: after a
// number of reads (taken from the first byte) the source gives the bytes
// after the first FF FE FD marker instead, while still claiming the first
// size. The reader reads a file more than once, so its passes disagree;
// the store must keep its layout all the same.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/od_reader.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::MemoryByteSource source(bytes);
  corvane::ODStore store;
  // Whatever the store held before is replaced.
  store.DataSets.resize(3);
  store.Flows.assign(7, 1);
  const corvane::ReadResult outcome = corvane::ReadODSource(source, store);
  FUZZ_CHECK(outcome.Status != corvane::ReadStatus::Unreadable);
  corvane::fuzz::CheckODStore(store, outcome);

  const corvane::fuzz::PlainRead plain = corvane::fuzz::ReadODPlainly(source);
  corvane::fuzz::CheckSameStore(store, plain.Store);
  FUZZ_CHECK(outcome.Message == plain.Message);

  if (size >= 2) {
    corvane::ReadOptions options;
    options.Threads = 2 + data[0] % 3;
    options.ChunkBytes = 1 + data[1] % 64;
    corvane::ODStore split;
    const corvane::ReadResult splitOutcome = corvane::ReadODSource(source, split, options);
    corvane::fuzz::CheckSameStore(split, store);
    FUZZ_CHECK(splitOutcome.Ok() == outcome.Ok() && splitOutcome.Message == outcome.Message);
  }

  const size_t marker = bytes.find("\xFF\xFE\xFD");
  if (marker != std::string_view::npos && size > 0) {
    ChangingSource changing(bytes.substr(0, marker), bytes.substr(marker + 3), data[0] % 8);
    corvane::ODStore changed;
    const corvane::ReadResult changedOutcome = corvane::ReadODSource(changing, changed);
    corvane::fuzz::CheckODStore(changed, changedOutcome);
  }
  return 0;
}
