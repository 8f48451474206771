// Reading and checking an OD matrix file.
//
// The file is a sequence of data sets, each a header line (name, then the
// column zone names, optionally followed by an empty cell and the heading
// of an own-zone column) and its data lines (row zone name, then flows),
// ended by a separator line (first cell empty) or the end of the file.
// The reader shows nothing: it gives back its result and message text.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/byte_source.h"
#include "core/store/od_store.h"
#include "core/store/read_result.h"

namespace corvane {

// How one read shares its work among threads. The store and the message
// never depend on it: every split gives exactly the one-thread result. The
// threads are started and joined inside the read.
enum class StoreForm { Auto, Dense, Sparse };

struct ReadOptions {
  // 0: the CORVANE_THREADS environment variable when it holds a positive
  // number, else one thread per processor the process may run on.
  int Threads = 0;
  // Bytes of the file per piece of work; 0 chooses from the file size and
  // the thread count. Small values only make sense in tests.
  uint64_t ChunkBytes = 0;
  // The most memory the store may take, in bytes; 0: half of the
  // computer's physical memory. Sizes a file declares are claims (a few
  // bytes of a long table or an OMX file can stand for billions of cells),
  // so a read whose store would take more is refused before any of it is
  // asked for.
  uint64_t MemoryBudget = 0;
  // The source is known to hold a CR: a read that met one after it had
  // started on LF line ends reads again with this set.
  bool HoldsCr = false;
  // The decimals mode: 1 … 6 keeps every value exactly (in millionths, see
  // ODStore), and what is written of the store shows that many decimals; 0
  // rounds each cell to a whole number as it is read.
  int Decimals = 0;
  // How the store keeps each data set: Auto as pays (a long table's or an
  // OMX file's sparse when under a quarter of its cells can be non-zero or
  // when dense would not fit the budget, a matrix file's dense); Dense and
  // Sparse force one form where the reader can give it, for comparing the two.
  StoreForm Form = StoreForm::Auto;
};

// The form a read with these options keeps its data sets in: options.Form,
// or when that is Auto, the CORVANE_STORE environment variable's (dense or
// sparse; anything else is Auto).
StoreForm StoreFormOf(const ReadOptions& options);

// The budget a read with these options keeps to.
uint64_t MemoryBudgetOf(const ReadOptions& options);

// The same check for a read whose store and working space come to
// `needed` bytes.
[[nodiscard]] bool NeededWithinBudget(const ReadOptions& options, uint64_t zones, uint64_t dataSets, uint64_t needed,
                                      ReadResult& refusal);

// True when a store of `rows` row names, `cols` column names and `cells`
// cells keeps within the read's budget. Otherwise false, with `refusal` the
// Rejected result that names `zones` (those of the largest data set),
// `dataSets`, the bytes needed and the budget.
[[nodiscard]] bool WithinMemoryBudget(const ReadOptions& options, uint64_t zones, uint64_t dataSets, uint64_t rows,
                                      uint64_t cols, uint64_t cells, ReadResult& refusal);

// The byte ranges a read cuts the text [start, end) into, one piece of work
// each; the lines of a chunk are those that start in its range. One thread
// takes the text whole; more cut it into several chunks each, so that
// uneven chunks even out.
struct ChunkSplit {
  uint64_t Start = 0;
  uint64_t End = 0;
  uint64_t Bytes = 1;  // per chunk
  size_t Count = 1;
  uint64_t Begin(size_t i) const { return Start + Bytes * i; }
  uint64_t Limit(size_t i) const { return i + 1 == Count ? End : Begin(i) + Bytes; }
};
ChunkSplit SplitIntoChunks(const ReadOptions& options, int threads, uint64_t start, uint64_t end);

// The thread count a read with these options uses.
int ReadThreadCount(const ReadOptions& options);

// The most the sizes of one data set's values may add up to, in
// millionths, in the decimals mode: 2^61, about 2.3 × 10^12 trips.
inline constexpr int64_t kMaxDataSetMicros = int64_t{1} << 61;

// Adds the sizes of `count` values in millionths, each under 2^52 in size,
// to `total`, which is at most kMaxDataSetMicros + 2^62 after the call:
// summed a block at a time, and no more once `total` is past the limit, so
// nothing overflows and the outcome against the limit is exact.
void AddValueSizes(const int64_t* values, size_t count, int64_t& total);

// Reads the OD matrix file at `path` into `store`, replacing everything it
// held, then checks it and splits off the own-zone flows. Accepted: the
// store holds the file, checked and split. Rejected by the checks (a number
// out of range, a matrix not square or its names out of step): the store
// holds the data as read, without the split. In the decimals mode a data
// set whose values' sizes add up to more than kMaxDataSetMicros is refused
// after those checks, with its name. Any other failure (a file that cannot
// be opened or read, or is too large, or memory running out, or sums past
// the limit) leaves the store empty. The message says why.
[[nodiscard]] ReadResult ReadODFile(const std::string& path, ODStore& store);
[[nodiscard]] ReadResult ReadODFile(const std::string& path, ODStore& store, const ReadOptions& options);

// The same read from any source of bytes, such as bytes in memory.
[[nodiscard]] ReadResult ReadODSource(const ByteSource& source, ODStore& store);
[[nodiscard]] ReadResult ReadODSource(const ByteSource& source, ODStore& store, const ReadOptions& options);

// Checks that every data set is square with its row names equal to its
// column names. Gives true and leaves `text` as it is when all pass;
// otherwise appends one line per problem, in file order, and gives false.
[[nodiscard]] bool CheckODMatrix(const ODStore& store, std::string& text);

// Sizes the store's flows and own-zone flows (zeros) for `cells` cells and
// `rows` rows, in the options' mode, which the store then keeps.
void SizeFlows(ODStore& store, const ReadOptions& options, size_t cells, size_t rows, int threads);

// Empties the store's flows and own-zone flows. The pages of a large array
// are given back on `threads` threads at once before it is freed, which
// would give them back on one.
void ReleaseFlows(ODStore& store, int threads);

// Sets each diagonal cell to 0, first moving it into IntraFlows in every
// data set without an own-zone column (one with it already holds its
// own-zone flows there). Only for a store that passed CheckODMatrix.
void SplitIntraFlows(ODStore& store);

}  // namespace corvane
