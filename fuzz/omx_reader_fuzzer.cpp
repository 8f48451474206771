// The OMX reader on any bytes, which HDF5 reads from memory through the
// reader's own file driver (the seeds are OMX files that h5py wrote, see
// omx_seeds.py; libFuzzer mutates their bytes). Whatever HDF5 makes of them, the read gives a store of the
// right layout or a Japanese message, with the store empty unless it was
// accepted or rejected for its values; an accepted store is square with the
// own-zone flows split off, its names valid UTF-8, and every notice one
// line of valid UTF-8. The memory budget is small, so that a declared
// shape cannot make the target ask for gigabytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formats/omx_file.h"
#include "core/notices/notices.h"
#include "core/text/utf8.h"
#include "fuzz_check.h"
#include "store_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::ReadOptions options;
  options.Threads = 1;
  options.MemoryBudget = uint64_t{64} << 20;
  corvane::ODStore store;
  store.DataSets.resize(1);
  const corvane::MemoryByteSource source(bytes);
  const corvane::ReadResult outcome = corvane::ReadOmxSource(source, "fuzz.omx", store, options);
  corvane::fuzz::CheckODStore(store, outcome);
  FUZZ_CHECK(outcome.Status != corvane::ReadStatus::Unreadable && outcome.Status != corvane::ReadStatus::Stopped);
  FUZZ_CHECK(corvane::IsValidUtf8(outcome.Message));
  if (!outcome.Ok()) {
    FUZZ_CHECK(outcome.Notices.empty());
    return 0;
  }
  for (const std::string& name : store.RowNames) FUZZ_CHECK(corvane::IsValidUtf8(name));
  for (const corvane::DataSetInfo& info : store.DataSets) FUZZ_CHECK(corvane::IsValidUtf8(info.Name));
  for (const corvane::Notice& notice : outcome.Notices) {
    const std::string line = corvane::NoticeLine(notice);
    FUZZ_CHECK(corvane::IsValidUtf8(line) && line.find('\n') == std::string::npos);
  }
  return 0;
}
