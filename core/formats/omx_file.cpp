#include "core/formats/omx_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include <hdf5.h>

#include "core/formats/hdf5_source.h"
#include "core/formats/od_formats.h"
#include "core/formats/od_reader.h"
#include "core/formats/read_file.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/platform/parallel.h"
#include "core/platform/platform.h"
#include "core/text/cell_number.h"
#include "core/text/decimal_text.h"
#include "core/text/text_output.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

// The address space HDF5 is given to spare before a write: more than its
// caches and a chunk take at once.
constexpr size_t kHdf5Room = size_t{32} << 20;


// Closes an HDF5 handle when it goes out of scope.
class Handle {
 public:
  using Close = herr_t (*)(hid_t);
  Handle(hid_t id, Close close) : id_(id), close_(close) {}
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }

 private:
  hid_t id_;
  Close close_;
};

// A matrix whose file holds less than 1/kSparseRatio of the bytes its shape
// declares. Deflate, HDF5's own compression, never packs data so tightly
// (it stops near 1:1032), so only a matrix mostly never written falls below.
constexpr uint64_t kSparseRatio = 4096;
struct SparseMatrix {
  size_t DataSet = 0;
  uint64_t Stored = 0;
  uint64_t Declared = 0;
};

// HDF5 prints its error stack to stderr by default; the reasons here are
// given to the user in Japanese instead.
void SilenceHdf5Errors() { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); }

// The names of the links in `group`, in creation order where the group
// keeps it (the order the file was written in), else by name.
std::vector<std::string> LinkNames(hid_t group) {
  std::vector<std::string> names;
  H5G_info_t info;
  if (H5Gget_info(group, &info) < 0) return names;
  H5_index_t index = H5_INDEX_NAME;
  {
    const Handle plist(H5Gget_create_plist(group), H5Pclose);
    unsigned flags = 0;
    if (plist.ok() && H5Pget_link_creation_order(plist.get(), &flags) >= 0 && (flags & H5P_CRT_ORDER_INDEXED) != 0) {
      index = H5_INDEX_CRT_ORDER;
    }
  }
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    const ssize_t length = H5Lget_name_by_idx(group, ".", index, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (length < 0) continue;
    std::string name(static_cast<size_t>(length) + 1, '\0');
    H5Lget_name_by_idx(group, ".", index, H5_ITER_INC, i, name.data(), name.size(), H5P_DEFAULT);
    name.resize(static_cast<size_t>(length));
    names.push_back(std::move(name));
  }
  return names;
}

// True when `name` in `group` is a hard link, an object of this file. A
// soft link may lead anywhere and an external link into another file, whose
// values would then pass for this file's.
bool IsHardLink(hid_t group, const std::string& name) {
  H5L_info_t info;
  return H5Lget_info(group, name.c_str(), &info, H5P_DEFAULT) >= 0 && info.type == H5L_TYPE_HARD;
}

// True when a data set keeps its values in other files: a virtual data set
// or one with external storage.
bool ReadsOtherFiles(hid_t dataSet) {
  const Handle plist(H5Dget_create_plist(dataSet), H5Pclose);
  return !plist.ok() || H5Pget_layout(plist.get()) == H5D_VIRTUAL || H5Pget_external_count(plist.get()) != 0;
}

// Opens `name` in `group` when it is a data set; an invalid handle otherwise.
hid_t OpenDataSet(hid_t group, const std::string& name) {
  const hid_t object = H5Oopen(group, name.c_str(), H5P_DEFAULT);
  if (object < 0) return object;
  if (H5Iget_type(object) != H5I_DATASET) {
    H5Oclose(object);
    return -1;
  }
  return object;
}

// The dimensions of a data set's space.
std::vector<hsize_t> Dimensions(hid_t dataSet) {
  const Handle space(H5Dget_space(dataSet), H5Sclose);
  if (!space.ok()) return {};
  const int rank = H5Sget_simple_extent_ndims(space.get());
  if (rank < 0) return {};
  std::vector<hsize_t> dims(static_cast<size_t>(rank));
  H5Sget_simple_extent_dims(space.get(), dims.data(), nullptr);
  return dims;
}

std::string NumberText(double value) {
  char buffer[64];
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18) {
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, end);
  }
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// What reading a mapping found besides its names.
struct MappingRead {
  int64_t Trimmed = 0;  // fixed-length names that lost white space at an end
  bool Nul = false;     // a fixed-length name with a NUL before other bytes
};

// The checks of an OMX file's root: its two attributes, a square SHAPE
// (whose side goes to `n`), and /data and /lookup this file's own objects
// (a link out of the file, or a data set whose values lie in another
// file, refuses it). The reason the file is refused, or empty.
std::string CheckOmxRoot(hid_t file, size_t& n) {
  if (H5Aexists(file, "OMX_VERSION") <= 0 || H5Aexists(file, "SHAPE") <= 0) {
    return std::string(messages::kOmxReasonNoAttributes);
  }
  long long shape[2] = {0, 0};
  {
    const Handle attribute(H5Aopen(file, "SHAPE", H5P_DEFAULT), H5Aclose);
    const Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (!attribute.ok() || H5Sget_simple_extent_npoints(space.get()) != 2 ||
        H5Aread(attribute.get(), H5T_NATIVE_LLONG, shape) < 0) {
      return std::string(messages::kOmxReasonBadShape);
    }
  }
  if (shape[0] != shape[1] || shape[0] < 0) return messages::OmxReasonNotSquare(shape[0], shape[1]);
  n = static_cast<size_t>(shape[0]);
  for (const char* group : {"data", "lookup"}) {
    if (H5Lexists(file, group, H5P_DEFAULT) > 0 && !IsHardLink(file, group)) {
      return std::string(messages::kOmxReasonExternalLink);
    }
  }
  return std::string();
}

// The zone names of a 1-D mapping of `count` entries: strings as they
// stand, fixed-length ones without their padding (NUL and white space at
// both ends, counted in `found`), numbers as decimal text. Gives false for
// a mapping of another length or type.
bool ReadMapping(hid_t dataSet, size_t count, std::vector<std::string>& names, MappingRead& found) {
  const std::vector<hsize_t> dims = Dimensions(dataSet);
  if (dims.size() != 1 || dims[0] != count) return false;
  const Handle type(H5Dget_type(dataSet), H5Tclose);
  if (!type.ok()) return false;
  names.clear();
  switch (H5Tget_class(type.get())) {
    case H5T_STRING: {
      if (H5Tis_variable_str(type.get()) > 0) {
        const Handle memType(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(memType.get(), H5T_VARIABLE);
        H5Tset_cset(memType.get(), H5Tget_cset(type.get()));
        std::vector<char*> texts(count, nullptr);
        // A read that fails partway has made some texts all the same.
        const bool read = H5Dread(dataSet, memType.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()) >= 0;
        if (read) {
          for (char* text : texts) names.emplace_back(text != nullptr ? text : "");
        }
        const Handle space(H5Dget_space(dataSet), H5Sclose);
        H5Dvlen_reclaim(memType.get(), space.get(), H5P_DEFAULT, texts.data());
        return read;
      }
      const size_t size = H5Tget_size(type.get());
      if (size == 0) return false;
      std::vector<char> bytes(size * count);
      if (H5Dread(dataSet, type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data()) < 0) return false;
      for (size_t i = 0; i < count; ++i) {
        std::string_view text(bytes.data() + i * size, size);
        const size_t nul = std::min(text.find('\0'), text.size());
        found.Nul = found.Nul || text.find_first_not_of('\0', nul) != std::string_view::npos;
        text = text.substr(0, nul);
        const size_t begin = std::min(text.find_first_not_of(" \t"), text.size());
        const size_t end = text.find_last_not_of(" \t") + 1;
        const std::string_view trimmed = begin < end ? text.substr(begin, end - begin) : std::string_view();
        if (trimmed.size() != text.size()) ++found.Trimmed;
        names.emplace_back(trimmed);
      }
      return true;
    }
    case H5T_INTEGER:
    case H5T_FLOAT: {
      // Integers beyond 2^53 are not zone codes anyone writes.
      std::vector<double> values(count);
      if (H5Dread(dataSet, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) return false;
      for (double value : values) names.push_back(NumberText(value));
      return true;
    }
    default:
      return false;
  }
}

// Where ReadMatrix puts a matrix's rows: the whole n × n block of a dense
// data set (`Cells`), or one block of rows at a time in `Scratch`, each
// handed to `Rows(first, rows, values)` as soon as it is read, so that a
// sparse data set never has its dense matrix made.
template <typename Flow>
struct MatrixTarget {
  Flow* Cells = nullptr;
  std::vector<Flow> Scratch;
  std::function<void(size_t, size_t, const Flow*)> Rows;

  // The place of rows [first, first + rows).
  Flow* Place(size_t first, size_t rows, size_t n) {
    if (Cells != nullptr) return Cells + first * n;
    Scratch.resize(rows * n);
    return Scratch.data();
  }
  void Done(size_t first, size_t rows, size_t n) {
    if (Cells == nullptr) Rows(first, rows, Scratch.data());
    (void)n;
  }
};

// Reads one square matrix into `target`, rounded and checked like cells:
// NaN is a cell without a number, and a fraction is rounded, both noted in
// `tally`. Gives false when the matrix is not numeric or cannot be read;
// rows holding a value out of range are listed in `rangeRows`. A store
// that keeps decimals takes every value's exact binary value in millionths
// (a float32 is widened to double exactly).
template <typename Flow>
bool ReadMatrix(hid_t dataSet, size_t n, MatrixTarget<Flow>& target, std::vector<size_t>& rangeRows, CellTally& tally) {
  constexpr bool kMicros = sizeof(Flow) == sizeof(int64_t);
  const Handle type(H5Dget_type(dataSet), H5Tclose);
  if (!type.ok()) return false;
  const H5T_class_t typeClass = H5Tget_class(type.get());
  if (typeClass != H5T_INTEGER && typeClass != H5T_FLOAT) return false;
  const size_t size = H5Tget_size(type.get());
  const bool isSigned = typeClass == H5T_INTEGER && H5Tget_sign(type.get()) == H5T_SGN_2;
  [[maybe_unused]] const bool single = typeClass == H5T_FLOAT && size <= sizeof(float);
  if constexpr (!kMicros) {
    if (typeClass == H5T_INTEGER && (size < 4 || (size == 4 && isSigned))) {
      // Every value fits: HDF5 converts straight into the store, or a
      // block of rows at a time into the scratch rows.
      if (n == 0) return true;
      if (target.Cells != nullptr) return H5Dread(dataSet, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, target.Cells) >= 0;
      const Handle fileSpace(H5Dget_space(dataSet), H5Sclose);
      const size_t blockRows = std::max<size_t>(1, (size_t{4} << 20) / n);
      for (size_t first = 0; first < n; first += blockRows) {
        const size_t rows = std::min(blockRows, n - first);
        const hsize_t start[2] = {first, 0}, count[2] = {rows, n};
        H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, start, nullptr, count, nullptr);
        const Handle memSpace(H5Screate_simple(2, count, nullptr), H5Sclose);
        if (H5Dread(dataSet, H5T_NATIVE_INT32, memSpace.get(), fileSpace.get(), H5P_DEFAULT, target.Place(first, rows, n)) < 0) {
          return false;
        }
        target.Done(first, rows, n);
      }
      return true;
    }
  }
  // Wider integers and floating point go through doubles a block of rows at
  // a time, so that the extra memory stays small.
  const Handle fileSpace(H5Dget_space(dataSet), H5Sclose);
  const size_t blockRows = std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(n, 1));
  std::vector<double> values;
  for (size_t first = 0; first < n; first += blockRows) {
    const size_t rows = std::min(blockRows, n - first);
    values.resize(rows * n);
    const hsize_t start[2] = {first, 0}, count[2] = {rows, n};
    H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, start, nullptr, count, nullptr);
    const Handle memSpace(H5Screate_simple(2, count, nullptr), H5Sclose);
    if (H5Dread(dataSet, H5T_NATIVE_DOUBLE, memSpace.get(), fileSpace.get(), H5P_DEFAULT, values.data()) < 0) {
      return false;
    }
    Flow* const cells = target.Place(first, rows, n);
    for (size_t r = 0; r < rows; ++r) {
      bool inRange = true;
      for (size_t c = 0; c < n; ++c) {
        const double value = values[r * n + c];
        CellNumber number;
        if constexpr (kMicros) {
          number = MicrosOfDouble(value);  // NaN too: no number, 0
          // Only decimals the file wrote past the sixth are told of.
          if (number.Rounded && IsNearestToMicros(value, number.Micros, single)) {
            number.Rounded = false;
            number.RoundingShift = 0.0;
          }
        } else if (std::isnan(value)) {
          number.Shape = CellShape::Text;  // NaN stands for no number: 0
        } else {
          number = RoundToCell(value);
          number.Rounded = number.InRange && number.RoundingShift != 0.0;
        }
        if (number.Shape != CellShape::Number || number.Rounded) {
          tally.Note(number, static_cast<int32_t>(first + r), static_cast<int32_t>(c), std::isnan(value) ? "NaN" : "", true);
        }
        cells[r * n + c] = StoredValue<Flow>(number);
        inRange = inRange && number.InRange;
      }
      if (!inRange) rangeRows.push_back(first + r);
    }
    target.Done(first, rows, n);
  }
  return true;
}

// Whether a matrix looks sparse enough to be read straight into sparse
// rows: a sample of its rows is under a quarter non-zero off the diagonal
// (NaN and values that round to 0 aside, which the read settles). A
// matrix stored whole is sampled a few rows from each of kSampleBlocks
// places spread over it, about kSampleCells cells in all; a chunked one
// (often compressed) in its first rows only, whose chunks its read then
// finds in the cache (OpenSampled), so that no chunk is decoded twice. A
// matrix that cannot be sampled is read dense, where its read tells why.
constexpr size_t kSampleBlocks = 8;
constexpr size_t kSampleCells = 4096;
bool LooksSparse(hid_t dataSet, size_t n) {
  if (n == 0) return false;
  size_t rows = std::min(n, std::max<size_t>(1, kSampleCells / kSampleBlocks / n));
  size_t blocks = kSampleBlocks;
  {
    const Handle plist(H5Dget_create_plist(dataSet), H5Pclose);
    hsize_t chunk[2] = {0, 0};
    if (plist.ok() && H5Pget_layout(plist.get()) == H5D_CHUNKED && H5Pget_chunk(plist.get(), 2, chunk) == 2) {
      rows = std::min<size_t>({n, std::max<size_t>(1, kSampleCells / n), std::max<hsize_t>(chunk[0], 1)});
      blocks = 1;
    }
  }
  // The blocks in one selection, read at once: each read that converts
  // types makes and clears a buffer of its own.
  const Handle fileSpace(H5Dget_space(dataSet), H5Sclose);
  if (!fileSpace.ok() || H5Sselect_none(fileSpace.get()) < 0) return false;
  std::vector<std::pair<size_t, size_t>> taken;  // first row, rows
  size_t next = 0;  // the first row not yet sampled
  for (size_t b = 0; b < blocks && next < n; ++b) {
    const size_t first = std::max(next, b * n / blocks);
    const size_t count = std::min(rows, n - first);
    if (count == 0) break;
    const hsize_t start[2] = {first, 0}, extent[2] = {count, n};
    if (H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_OR, start, nullptr, extent, nullptr) < 0) return false;
    taken.emplace_back(first, count);
    next = first + count;
  }
  const hsize_t sampled = static_cast<hsize_t>(next > 0 ? H5Sget_select_npoints(fileSpace.get()) : 0);
  if (sampled == 0) return false;
  const Handle memSpace(H5Screate_simple(1, &sampled, nullptr), H5Sclose);
  const Handle transfer(H5Pcreate(H5P_DATASET_XFER), H5Pclose);
  if (!memSpace.ok() || !transfer.ok() || H5Pset_buffer(transfer.get(), sampled * sizeof(double), nullptr, nullptr) < 0) {
    return false;
  }
  // Whole numbers that fit are read as they are stored, others as doubles.
  const Handle type(H5Dget_type(dataSet), H5Tclose);
  const bool whole = type.ok() && H5Tget_class(type.get()) == H5T_INTEGER &&
                     (H5Tget_size(type.get()) < 4 || (H5Tget_size(type.get()) == 4 && H5Tget_sign(type.get()) == H5T_SGN_2));
  uint64_t nonZeros = 0;
  const auto count = [&](auto zero, hid_t memType) {
    using Value = decltype(zero);
    std::vector<Value> values(sampled);
    if (H5Dread(dataSet, memType, memSpace.get(), fileSpace.get(), transfer.get(), values.data()) < 0) return false;
    // NaN is no number, read as 0.
    for (const Value value : values) nonZeros += value == value && value != zero;
    const Value* row = values.data();
    for (const auto& [first, rowCount] : taken) {
      for (size_t r = 0; r < rowCount; ++r, row += n) {
        if (first + r < n) nonZeros -= row[first + r] == row[first + r] && row[first + r] != zero;
      }
    }
    return true;
  };
  if (!(whole ? count(int32_t{0}, H5T_NATIVE_INT32) : count(0.0, H5T_NATIVE_DOUBLE))) return false;
  return SparsePays(nonZeros, sampled);
}

// The largest first row of chunks whose decoded bytes the cache keeps
// between a matrix's sample and its read.
constexpr size_t kSampleCacheBytes = size_t{4} << 20;

// Opens the matrix `name` of `data` with a chunk cache that holds its first
// row of chunks (when that is at most kSampleCacheBytes), the rows that
// LooksSparse samples of a chunked matrix.
hid_t OpenSampled(hid_t data, const std::string& name, size_t n) {
  const hid_t matrix = OpenDataSet(data, name);
  if (matrix < 0 || n == 0) return matrix;
  const Handle create(H5Dget_create_plist(matrix), H5Pclose);
  hsize_t chunk[2] = {0, 0};
  if (!create.ok() || H5Pget_layout(create.get()) != H5D_CHUNKED || H5Pget_chunk(create.get(), 2, chunk) != 2 ||
      chunk[0] == 0 || chunk[1] == 0) {
    return matrix;
  }
  const Handle type(H5Dget_type(matrix), H5Tclose);
  const size_t chunks = (n + chunk[1] - 1) / chunk[1];
  const size_t bytes = chunks * chunk[0] * chunk[1] * (type.ok() ? H5Tget_size(type.get()) : 0);
  if (bytes == 0 || bytes > kSampleCacheBytes) return matrix;
  const Handle access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
  // Slots well beyond the chunks, so that they seldom share one.
  if (!access.ok() || H5Pset_chunk_cache(access.get(), 13 * chunks + 1, std::max(bytes, size_t{1} << 20),
                                         H5D_CHUNK_CACHE_W0_DEFAULT) < 0) {
    return matrix;
  }
  const hid_t cached = H5Dopen2(data, name.c_str(), access.get());
  if (cached < 0) return matrix;
  H5Oclose(matrix);
  return cached;
}

}  // namespace

bool OmxAvailable() { return true; }

namespace {

// The read of the OMX file whose bytes `source` gives, named `path` in the
// messages.
ReadResult ReadOmxOpened(const ByteSource& source, const std::string& path, ODStore& store, const ReadOptions& options,
                         const OmxChoice& choice) {
  store = ODStore();
  auto refuse = [&](std::string_view reason) {
    store = ODStore();
    return ReadResult{ReadStatus::Rejected, messages::NotOmx(path, reason)};
  };
  SilenceHdf5Errors();
  try {
    const Handle file(OpenHdf5Source(source), H5Fclose);
    if (!file.ok()) return refuse(HasHdf5Signature(source) ? messages::kOmxReasonDamaged : messages::kOmxReasonNotHdf5);
    size_t n = 0;
    if (const std::string reason = CheckOmxRoot(file.get(), n); !reason.empty()) return refuse(reason);

    std::vector<std::string> matrixNames;
    std::vector<SparseMatrix> sparse;
    if (H5Lexists(file.get(), "data", H5P_DEFAULT) > 0) {
      const Handle data(H5Gopen2(file.get(), "data", H5P_DEFAULT), H5Gclose);
      if (data.ok()) {
        std::vector<std::string> names = LinkNames(data.get());
        if (!choice.Matrices.empty()) {
          for (const std::string& name : choice.Matrices) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
              return refuse(messages::OmxReasonNoMatrixNamed(name));
            }
          }
          names = choice.Matrices;
        }
        for (std::string& name : names) {
          if (!IsHardLink(data.get(), name)) return refuse(messages::kOmxReasonExternalLink);
          const Handle matrix(OpenDataSet(data.get(), name), H5Oclose);
          if (!matrix.ok()) {
            if (!choice.Matrices.empty()) return refuse(messages::OmxReasonNoMatrixNamed(name));
            continue;
          }
          if (ReadsOtherFiles(matrix.get())) return refuse(messages::kOmxReasonExternalLink);
          // Every matrix's shape is checked before the store asks for the
          // memory SHAPE implies, which a small file can make huge.
          const std::vector<hsize_t> dims = Dimensions(matrix.get());
          if (dims.size() != 2 || dims[0] != n || dims[1] != n) {
            std::string shown;
            RepairUtf8(name, shown);
            return refuse(messages::OmxReasonOtherShape(shown));
          }
          // A matrix the file holds far fewer bytes of than its shape
          // declares is read (what it lacks is its fill value), and noted.
          const Handle type(H5Dget_type(matrix.get()), H5Tclose);
          const uint64_t declared = static_cast<uint64_t>(n) * n * (type.ok() ? H5Tget_size(type.get()) : 0);
          const uint64_t stored = H5Dget_storage_size(matrix.get());
          if (stored < declared / kSparseRatio) sparse.push_back({matrixNames.size(), stored, declared});
          matrixNames.push_back(std::move(name));
        }
      }
    }
    if (matrixNames.empty()) return refuse(messages::kOmxReasonNoMatrix);
    if (!FitsSquareStore(n, matrixNames.size())) return ReadResult{ReadStatus::Rejected, std::string(messages::kTooLarge)};
    const size_t cells = n * n;
    const uint64_t zoneTotal = n * matrixNames.size();
    const bool decimals = options.Decimals > 0;
    const uint64_t budget = MemoryBudgetOf(options);
    // Each matrix dense or sparse as asked; else as a sample of its rows
    // suggests (LooksSparse), those that look sparse read a block of rows
    // at a time straight into sparse rows, so that their dense matrices are
    // never made. When the dense ones would not fit the budget, every
    // matrix is read sparse, refused if even the kept cells outgrow it.
    // Each data set is settled in its form once read (SettleStoreForms).
    std::vector<bool> readSparse(matrixNames.size(), options.Form == StoreForm::Sparse);
    // What no read can go below is refused before any sample is read.
    if (ReadResult refusal; options.Form == StoreForm::Auto &&
                            !NeededWithinBudget(options, n, matrixNames.size(),
                                                SparseStoreBytes(zoneTotal, zoneTotal, 0, decimals), refusal)) {
      return refusal;
    }
    const Handle data(H5Gopen2(file.get(), "data", H5P_DEFAULT), H5Gclose);
    std::vector<std::unique_ptr<Handle>> matrices;
    for (size_t k = 0; k < matrixNames.size(); ++k) {
      if (options.Form != StoreForm::Auto) {
        matrices.push_back(std::make_unique<Handle>(OpenDataSet(data.get(), matrixNames[k]), H5Oclose));
        continue;
      }
      matrices.push_back(std::make_unique<Handle>(OpenSampled(data.get(), matrixNames[k], n), H5Oclose));
      readSparse[k] = matrices.back()->ok() && LooksSparse(matrices.back()->get(), n);
    }
    auto denseMatrices = static_cast<size_t>(std::count(readSparse.begin(), readSparse.end(), false));
    const bool anySparse = denseMatrices < matrixNames.size();
    uint64_t needed = MixedStoreBytes(zoneTotal, zoneTotal, cells * denseMatrices, anySparse, 0, decimals);
    if (options.Form == StoreForm::Auto && denseMatrices > 0 && needed > budget) {
      readSparse.assign(matrixNames.size(), true);
      denseMatrices = 0;
      needed = SparseStoreBytes(zoneTotal, zoneTotal, 0, decimals);
    }
    if (ReadResult refusal; !NeededWithinBudget(options, n, matrixNames.size(), needed, refusal)) return refusal;

    // The zones: the chosen lookup, else the first that fits. The lookup
    // is named in a notice when others fit too, or when names lost padding.
    std::vector<std::string> zones;
    std::string lookupUsed;
    MappingRead mappingRead;
    size_t fitting = 0;
    if (H5Lexists(file.get(), "lookup", H5P_DEFAULT) > 0) {
      const Handle lookup(H5Gopen2(file.get(), "lookup", H5P_DEFAULT), H5Gclose);
      std::vector<std::string> names = lookup.ok() ? LinkNames(lookup.get()) : std::vector<std::string>();
      if (!choice.Lookup.empty()) {
        if (std::find(names.begin(), names.end(), choice.Lookup) == names.end()) {
          return refuse(messages::OmxReasonNoLookup(choice.Lookup));
        }
        names = {choice.Lookup};
      }
      std::vector<std::string> candidate;
      for (const std::string& name : names) {
        if (!IsHardLink(lookup.get(), name)) return refuse(messages::kOmxReasonExternalLink);
        const Handle mapping(OpenDataSet(lookup.get(), name), H5Oclose);
        if (mapping.ok() && ReadsOtherFiles(mapping.get())) return refuse(messages::kOmxReasonExternalLink);
        MappingRead found;
        if (!mapping.ok() || !ReadMapping(mapping.get(), n, candidate, found)) continue;
        if (++fitting > 1) continue;
        zones.swap(candidate);
        lookupUsed = name;
        mappingRead = found;
      }
      if (!choice.Lookup.empty() && fitting == 0) return refuse(messages::OmxReasonNoLookup(choice.Lookup));
      if (mappingRead.Nul) {
        std::string shown;
        RepairUtf8(lookupUsed, shown);
        return refuse(messages::OmxReasonNulInName(shown));
      }
    }
    if (zones.size() != n) {
      zones.clear();
      for (size_t i = 1; i <= n; ++i) zones.push_back(std::to_string(i));
    }
    // Names must be valid Unicode: HDF5 keeps whatever bytes a writer gave,
    // so those that are not UTF-8 become U+FFFD, counted for the notice (a
    // name has no line to point at). Each zone counts once, as it is stored.
    ReplacedTally replaced;
    std::string repairedName;
    auto repair = [&](std::string& name) {
      replaced.Count += static_cast<int64_t>(RepairUtf8(name, repairedName));
      name.swap(repairedName);
    };
    for (std::string& zone : zones) repair(zone);

    size_t dataSetCount = matrixNames.size();
    SizeFlows(store, options, cells * denseMatrices, n * dataSetCount, DefaultThreadCount());
    const uint64_t denseCells = cells * denseMatrices;
    uint64_t keptCells = 0;  // of the sparse data sets, so far
    size_t denseKept = 0;    // the dense data sets so far
    std::string rangeText;
    std::vector<CellTally> tallies(dataSetCount);
    // A matrix with an infinite or out-of-range value (a skim's "no path")
    // is left out while another matrix remains.
    std::vector<std::string> skipped;
    std::string skippedRange;
    std::vector<size_t> keptFrom;  // the matrix each data set was read from
    for (size_t k = 0, d = 0; k < matrixNames.size(); ++k) {
      // Closed once read, its cache with it.
      const std::unique_ptr<Handle> opened = std::move(matrices[k]);
      const Handle& matrix = *opened;
      std::string name = matrixNames[k];  // opened by its bytes, shown repaired
      repair(name);
      std::vector<size_t> rangeRows;
      tallies[d] = CellTally();
      const bool sparseRead = readSparse[k];
      SparseRows kept;
      bool overBudget = false;
      const bool numeric = VisitFlows(store.Decimals > 0, [&](auto flow) {
        using Flow = decltype(flow);
        MatrixTarget<Flow> target;
        if (!sparseRead) {
          target.Cells = FlowsOf<Flow>(store).data() + denseKept * cells;
        } else {
          // The non-zero cells of each block of rows, the diagonal to the
          // own-zone flows.
          kept.RowStarts.push_back(0);
          Flow* const intra = IntraFlowsOf<Flow>(store).data() + d * n;
          target.Rows = [&, intra](size_t first, size_t rows, const Flow* values) {
            auto& keptValues = ValuesOf<Flow>(kept);
            for (size_t r = 0; r < rows; ++r) {
              const Flow* row = values + r * n;
              for (size_t c = 0; c < n; ++c) {
                if (row[c] == 0) continue;
                if (c == first + r) {
                  intra[c] = row[c];
                  continue;
                }
                kept.Columns.push_back(static_cast<int32_t>(c));
                keptValues.push_back(row[c]);
              }
              kept.RowStarts.push_back(static_cast<int64_t>(kept.Columns.size()));
            }
            overBudget = overBudget || MixedStoreBytes(zoneTotal, zoneTotal, denseCells, true,
                                                       keptCells + kept.Columns.size(), decimals) > budget;
          };
        }
        return ReadMatrix(matrix.get(), n, target, rangeRows, tallies[d]) && !overBudget;
      });
      if (overBudget) {
        ReadResult refusal;
        (void)NeededWithinBudget(options, n, matrixNames.size(),
                                 MixedStoreBytes(zoneTotal, zoneTotal, denseCells, true, keptCells + kept.Columns.size(), decimals),
                                 refusal);
        store = ODStore();
        return refusal;
      }
      if (!numeric) return refuse(messages::OmxReasonNotNumeric(name));
      if (!rangeRows.empty() && matrixNames.size() > 1) {
        for (size_t row : rangeRows) messages::AppendOutOfRange(skippedRange, name, zones[row]);
        skipped.push_back(std::move(name));
        VisitFlows(store.Decimals > 0, [&](auto flow) {
          auto& flows = FlowsOf<decltype(flow)>(store);
          auto& intra = IntraFlowsOf<decltype(flow)>(store);
          if (!sparseRead) {
            std::fill(flows.begin() + static_cast<std::ptrdiff_t>(denseKept * cells),
                      flows.begin() + static_cast<std::ptrdiff_t>((denseKept + 1) * cells), 0);
          }
          std::fill(intra.begin() + static_cast<std::ptrdiff_t>(d * n), intra.begin() + static_cast<std::ptrdiff_t>((d + 1) * n), 0);
        });
        continue;
      }
      for (size_t row : rangeRows) messages::AppendOutOfRange(rangeText, name, zones[row]);
      DataSetInfo info;
      info.Name = std::move(name);
      info.RowCount = info.ColCount = static_cast<int32_t>(n);
      info.CellCount = static_cast<int64_t>(cells);
      info.FlowStart = static_cast<int64_t>(denseKept * cells);
      info.RowNameStart = info.ColNameStart = static_cast<int32_t>(d * n);
      if (sparseRead) {
        // The kept cells without the room their growth left, which the
        // matrices after this one would otherwise have to live beside.
        kept.Columns.shrink_to_fit();
        ValuesOf<int32_t>(kept).shrink_to_fit();
        ValuesOf<int64_t>(kept).shrink_to_fit();
        info.Sparse = static_cast<int32_t>(store.SparseSets.size());
        keptCells += kept.Columns.size();
        store.SparseSets.push_back(std::move(kept));
      } else {
        ++denseKept;
      }
      store.DataSets.push_back(std::move(info));
      store.RowNames.insert(store.RowNames.end(), zones.begin(), zones.end());
      keptFrom.push_back(k);
      ++d;
    }
    // Every matrix left out: the file is refused as for one.
    if (store.DataSets.empty() && !skipped.empty()) return ReadResult{ReadStatus::Rejected, skippedRange};
    dataSetCount = store.DataSets.size();
    VisitFlows(store.Decimals > 0, [&](auto flow) {
      FlowsOf<decltype(flow)>(store).resize(cells * denseKept);
      IntraFlowsOf<decltype(flow)>(store).resize(n * dataSetCount);
    });
    store.ColNames = store.RowNames;
    if (!rangeText.empty()) return ReadResult{ReadStatus::Rejected, rangeText};
    SplitIntraFlows(store);
    if (options.Form == StoreForm::Auto) SettleStoreForms(store, budget);
    ReadResult result{ReadStatus::Accepted, std::string()};
    replaced.AppendNotice(NoticeFile::OD, result.Notices);
    if (fitting > 1 || mappingRead.Trimmed > 0) {
      Notice& notice = result.Notices.emplace_back();
      notice.Kind = NoticeKind::OmxLookup;
      RepairUtf8(lookupUsed, repairedName);
      notice.Text = repairedName;
      if (mappingRead.Trimmed > 0) notice.Count = mappingRead.Trimmed;
    }
    for (const std::string& name : skipped) {
      Notice& notice = result.Notices.emplace_back();
      notice.Kind = NoticeKind::OmxMatrixSkipped;
      notice.DataSet = name;
    }
    size_t nextSparse = 0;
    for (size_t d = 0; d < dataSetCount; ++d) {
      while (nextSparse < sparse.size() && sparse[nextSparse].DataSet < keptFrom[d]) ++nextSparse;  // left out
      if (nextSparse < sparse.size() && sparse[nextSparse].DataSet == keptFrom[d]) {
        Notice& notice = result.Notices.emplace_back();
        notice.Kind = NoticeKind::SparseOmx;
        notice.DataSet = store.DataSets[d].Name;
        notice.StoredBytes = static_cast<int64_t>(sparse[nextSparse].Stored);
        notice.DeclaredBytes = static_cast<int64_t>(sparse[nextSparse].Declared);
        ++nextSparse;
      }
      AppendTallyNotices(tallies[d], store, d, [&](const CellTally::Place& place) {
        return NoticePlace{zones[static_cast<size_t>(place.Row)], zones[static_cast<size_t>(place.Column)], place.Text};
      }, result.Notices);
      AppendNameNotices(store, d, result.Notices);
    }
    return result;
  } catch (const std::bad_alloc&) {
    store = ODStore();
    return ReadResult{ReadStatus::Rejected, std::string(messages::kReadOutOfMemory)};
  }
}

}  // namespace

ReadResult ReadOmxSource(const ByteSource& source, const std::string& path, ODStore& store, const ReadOptions& options,
                         const OmxChoice& choice) {
  source.BeginPass(0, 1);
  ReadResult result = ReadOmxOpened(source, path, store, options, choice);
  // Whatever HDF5 made of a read that failed, the failure is the read's.
  if (source.ReadError()) {
    store = ODStore();
    return ReadResult{ReadStatus::Unreadable, std::string()};
  }
  return result;
}

bool ListOmxContents(const ByteSource& source, const std::string& path, OmxContents& contents, std::string& message) {
  contents = OmxContents();
  message.clear();
  source.BeginPass(0, 1);
  SilenceHdf5Errors();
  // The zone names each lookup shows.
  constexpr size_t kFirstNames = 3;
  try {
    const Handle file(OpenHdf5Source(source), H5Fclose);
    size_t n = 0;
    std::string reason;
    if (!file.ok()) {
      reason = HasHdf5Signature(source) ? messages::kOmxReasonDamaged : messages::kOmxReasonNotHdf5;
    } else {
      reason = CheckOmxRoot(file.get(), n);
    }
    if (reason.empty()) {
      contents.Zones = n;
      // A data set of this file, opened; an invalid handle for anything else.
      const auto own = [](hid_t group, const std::string& name) {
        if (!IsHardLink(group, name)) return hid_t{-1};
        const hid_t dataSet = OpenDataSet(group, name);
        if (dataSet >= 0 && ReadsOtherFiles(dataSet)) {
          H5Oclose(dataSet);
          return hid_t{-1};
        }
        return dataSet;
      };
      if (H5Lexists(file.get(), "lookup", H5P_DEFAULT) > 0) {
        const Handle lookup(H5Gopen2(file.get(), "lookup", H5P_DEFAULT), H5Gclose);
        for (std::string& name : lookup.ok() ? LinkNames(lookup.get()) : std::vector<std::string>()) {
          OmxLookupEntry& entry = contents.Lookups.emplace_back();
          const Handle mapping(own(lookup.get(), name), H5Oclose);
          entry.Name = std::move(name);
          if (!mapping.ok()) continue;
          const std::vector<hsize_t> dims = Dimensions(mapping.get());
          entry.Length = dims.size() == 1 ? dims[0] : 0;
          std::vector<std::string> names;
          MappingRead found;
          entry.Fits = ReadMapping(mapping.get(), n, names, found) && !found.Nul;
          if (!entry.Fits) continue;
          std::string repaired;
          for (size_t i = 0; i < std::min(kFirstNames, names.size()); ++i) {
            RepairUtf8(names[i], repaired);
            entry.First.push_back(std::move(repaired));
          }
        }
      }
      if (H5Lexists(file.get(), "data", H5P_DEFAULT) > 0) {
        const Handle data(H5Gopen2(file.get(), "data", H5P_DEFAULT), H5Gclose);
        for (std::string& name : data.ok() ? LinkNames(data.get()) : std::vector<std::string>()) {
          OmxMatrixEntry& entry = contents.Matrices.emplace_back();
          const Handle matrix(own(data.get(), name), H5Oclose);
          entry.Name = std::move(name);
          if (!matrix.ok()) continue;
          const std::vector<hsize_t> dims = Dimensions(matrix.get());
          const Handle type(H5Dget_type(matrix.get()), H5Tclose);
          const H5T_class_t typeClass = type.ok() ? H5Tget_class(type.get()) : H5T_NO_CLASS;
          entry.Fits = dims.size() == 2 && dims[0] == n && dims[1] == n &&
                       (typeClass == H5T_INTEGER || typeClass == H5T_FLOAT);
          if (entry.Fits) {
            const size_t size = H5Tget_size(type.get());
            const bool isSigned = typeClass == H5T_INTEGER && H5Tget_sign(type.get()) == H5T_SGN_2;
            entry.MayBeLeftOut = typeClass == H5T_FLOAT || size > 4 || (size == 4 && !isSigned);
          }
        }
      }
    }
    if (source.ReadError()) {
      contents = OmxContents();
      message = CannotOpenMessage(path, source.ReadError());
      return false;
    }
    if (!reason.empty()) {
      contents = OmxContents();
      message = messages::NotOmx(path, reason);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    contents = OmxContents();
    message = messages::kReadOutOfMemory;
    return false;
  }
}

namespace {

// Writes the OMX contents of `store` (`n` zones, names of at most
// `longest` bytes) into the open `file`; false when HDF5 refuses a step.
bool WriteOmxContents(hid_t file, const ODStore& store, size_t n, size_t longest) {
  const DataSetInfo* first = store.DataSets.empty() ? nullptr : &store.DataSets.front();
  bool ok = true;
  {
    const Handle stringType(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(stringType.get(), 3);
    H5Tset_strpad(stringType.get(), H5T_STR_NULLPAD);
    const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const Handle version(H5Acreate2(file, "OMX_VERSION", stringType.get(), scalar.get(), H5P_DEFAULT, H5P_DEFAULT),
                         H5Aclose);
    ok = ok && H5Awrite(version.get(), stringType.get(), "0.2") >= 0;
    const hsize_t two = 2;
    const Handle pair(H5Screate_simple(1, &two, nullptr), H5Sclose);
    const Handle shape(H5Acreate2(file, "SHAPE", H5T_STD_I32LE, pair.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    const int32_t size[2] = {static_cast<int32_t>(n), static_cast<int32_t>(n)};
    ok = ok && H5Awrite(shape.get(), H5T_NATIVE_INT32, size) >= 0;
  }
  {
    // Creation order is kept, so that a reader lists the matrices in store order.
    const Handle groupPlist(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
    H5Pset_link_creation_order(groupPlist.get(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    const Handle data(H5Gcreate2(file, "data", H5P_DEFAULT, groupPlist.get(), H5P_DEFAULT), H5Gclose);
    const hsize_t dims[2] = {n, n};
    const Handle space(H5Screate_simple(2, dims, nullptr), H5Sclose);
    // Whole numbers as int32; a store that keeps decimals as float64, each
    // value rounded to the store's decimals and then to the nearest double.
    const bool decimals = store.Decimals > 0;
    std::vector<int32_t> cells(decimals ? 0 : n * n);
    std::vector<double> values(decimals ? n * n : 0);
    for (const DataSetInfo& info : store.DataSets) {
      for (size_t r = 0; r < n; ++r) {
        const size_t row = static_cast<size_t>(info.RowNameStart) + r;
        for (size_t c = 0; c < n; ++c) {
          if (decimals) {
            const int64_t micros = r == c ? store.MicroIntraFlows[row] : store.CellOf<int64_t>(info, static_cast<int32_t>(r), static_cast<int32_t>(c));
            values[r * n + c] = DecimalValue(micros, store.Decimals);
          } else {
            cells[r * n + c] = r == c ? store.IntraFlows[row]
                                      : store.Cell(info, static_cast<int32_t>(r), static_cast<int32_t>(c));
          }
        }
      }
      const Handle matrix(H5Dcreate2(data.get(), info.Name.c_str(), decimals ? H5T_IEEE_F64LE : H5T_STD_I32LE,
                                     space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                          H5Dclose);
      const void* buffer = decimals ? static_cast<const void*>(values.data()) : static_cast<const void*>(cells.data());
      ok = ok && matrix.ok() && (n == 0 || H5Dwrite(matrix.get(), decimals ? H5T_NATIVE_DOUBLE : H5T_NATIVE_INT32, H5S_ALL,
                                                    H5S_ALL, H5P_DEFAULT, buffer) >= 0);
    }
    const Handle lookup(H5Gcreate2(file, "lookup", H5P_DEFAULT, groupPlist.get(), H5P_DEFAULT), H5Gclose);
    if (first != nullptr) {
      // Fixed-length UTF-8 strings, padded with NUL, as numpy's byte strings.
      std::vector<char> bytes(longest * n, '\0');
      for (size_t i = 0; i < n; ++i) {
        const std::string& name = store.RowNames[static_cast<size_t>(first->RowNameStart) + i];
        std::memcpy(bytes.data() + i * longest, name.data(), name.size());
      }
      const Handle nameType(H5Tcopy(H5T_C_S1), H5Tclose);
      H5Tset_size(nameType.get(), longest);
      H5Tset_strpad(nameType.get(), H5T_STR_NULLPAD);
      H5Tset_cset(nameType.get(), H5T_CSET_UTF8);
      const hsize_t count = n;
      const Handle nameSpace(H5Screate_simple(1, &count, nullptr), H5Sclose);
      const Handle names(H5Dcreate2(lookup.get(), "zone_names", nameType.get(), nameSpace.get(), H5P_DEFAULT,
                                    H5P_DEFAULT, H5P_DEFAULT),
                         H5Dclose);
      ok = ok && names.ok() && (n == 0 || H5Dwrite(names.get(), nameType.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT,
                                                   bytes.data()) >= 0);
    }
  }
  return ok;
}

}  // namespace

bool WriteOmxFile(const std::string& path, const ODStore& store, std::string& message, SystemError* writeError) {
  // What an OMX file cannot hold is refused before the file is made.
  if (!OmxCanHold(store, message)) return false;
  const DataSetInfo* first = store.DataSets.empty() ? nullptr : &store.DataSets.front();
  const size_t n = first != nullptr ? static_cast<size_t>(first->RowCount) : 0;
  SystemError error;
  auto fail = [&](SystemError failure) {
    error = failure;
    message = CannotWriteMessage(path, error);
    if (writeError != nullptr) *writeError = error;
    return false;
  };

  // HDF5 builds the file in memory (where its only failure is running out
  // of it, told as std::bad_alloc) and the one writer of every output puts
  // its bytes in place. Written by HDF5 itself, a failed write (a full
  // disk) would make its closing fail, and HDF5 then leaves the file's
  // object open in a state that crashes the library's clean-up at exit.
  const std::unique_ptr<platform::ReplacingFile> target = platform::ReplacingFile::Create(path, error);
  if (target == nullptr) return fail(error);
  SilenceHdf5Errors();
  // HDF5 does not check every allocation of its own: with the address space
  // nearly used up it crashes in its caches rather than failing. It is
  // started only with room to spare; a store that leaves none is told as
  // memory.
  if (const std::unique_ptr<char[]> room(new (std::nothrow) char[kHdf5Room]); room == nullptr) throw std::bad_alloc();
  size_t longest = 1;
  for (size_t i = 0; first != nullptr && i < n; ++i) {
    longest = std::max(longest, store.RowNames[static_cast<size_t>(first->RowNameStart) + i].size());
  }
  // Room for the whole file at once, so that the memory image never grows
  // by copying: the matrices, the names and HDF5's own few kilobytes.
  const size_t estimate = store.DataSets.size() * n * n * sizeof(int32_t) + longest * n + (size_t{1} << 16);
  std::string image;
  {
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (!access.ok() || H5Pset_fapl_core(access.get(), estimate, false) < 0) throw std::bad_alloc();
    const Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
    if (!file.ok()) throw std::bad_alloc();
    if (!WriteOmxContents(file.get(), store, n, longest) || H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0) {
      throw std::bad_alloc();
    }
    const ssize_t size = H5Fget_file_image(file.get(), nullptr, 0);
    if (size < 0) throw std::bad_alloc();
    image.resize(static_cast<size_t>(size));
    if (H5Fget_file_image(file.get(), image.data(), image.size()) != size) throw std::bad_alloc();
  }
  if (!target->Write(image, error) || !target->Commit(error)) return fail(error);
  return true;
}

}  // namespace corvane
