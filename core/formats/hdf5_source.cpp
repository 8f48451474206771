#include "core/formats/hdf5_source.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

#include <H5FDpublic.h>

namespace corvane {
namespace {

// The largest address the driver serves: that of a signed 64-bit offset.
constexpr haddr_t kMaxAddress = (haddr_t{1} << 63) - 1;

// The most HDF5 reads of the source at once: a matrix of gigabytes is read
// as many reads, so that its progress shows and a stop ends it at the next.
constexpr size_t kReadBlock = size_t{4} << 20;

// What the file access list carries to the driver's open.
struct SourceAccess {
  const ByteSource* Source = nullptr;
};

// An open file. HDF5 owns the first part, which must come first.
struct SourceFile {
  H5FD_t Public;
  const ByteSource* Source;
  haddr_t End;  // the end of the addresses HDF5 has taken (its "EOA")
};
static_assert(std::is_standard_layout_v<SourceFile>);

SourceFile* FileOf(H5FD_t* file) { return reinterpret_cast<SourceFile*>(file); }
const SourceFile* FileOf(const H5FD_t* file) { return reinterpret_cast<const SourceFile*>(file); }

void* CopyAccess(const void* access) {
  auto* copy = new (std::nothrow) SourceAccess;
  if (copy != nullptr) *copy = *static_cast<const SourceAccess*>(access);
  return copy;
}

herr_t FreeAccess(void* access) {
  delete static_cast<SourceAccess*>(access);
  return 0;
}

H5FD_t* Open(const char*, unsigned flags, hid_t accessList, haddr_t) {
  if ((flags & (H5F_ACC_RDWR | H5F_ACC_TRUNC | H5F_ACC_CREAT | H5F_ACC_EXCL)) != 0) return nullptr;
  const auto* access = static_cast<const SourceAccess*>(H5Pget_driver_info(accessList));
  if (access == nullptr || access->Source == nullptr) return nullptr;
  auto* file = new (std::nothrow) SourceFile{};
  if (file == nullptr) return nullptr;
  file->Source = access->Source;
  file->End = 0;
  return &file->Public;
}

herr_t Close(H5FD_t* file) {
  delete FileOf(file);
  return 0;
}

// Two files are the same when they read the same source.
int Compare(const H5FD_t* a, const H5FD_t* b) {
  const ByteSource* x = FileOf(a)->Source;
  const ByteSource* y = FileOf(b)->Source;
  return std::less<const ByteSource*>()(x, y) ? -1 : std::less<const ByteSource*>()(y, x) ? 1 : 0;
}

// Small metadata reads are gathered and small raw reads go through HDF5's
// sieve buffer, as for a file on disk.
herr_t Query(const H5FD_t*, unsigned long* flags) {
  if (flags != nullptr) {
    *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
             H5FD_FEAT_AGGREGATE_SMALLDATA;
  }
  return 0;
}

haddr_t GetEnd(const H5FD_t* file, H5FD_mem_t) { return FileOf(file)->End; }

herr_t SetEnd(H5FD_t* file, H5FD_mem_t, haddr_t end) {
  if (end > kMaxAddress) return -1;
  FileOf(file)->End = end;
  return 0;
}

haddr_t GetSize(const H5FD_t* file, H5FD_mem_t) { return FileOf(file)->Source->Size(); }

herr_t Read(H5FD_t* handle, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* buffer) {
  const SourceFile* file = FileOf(handle);
  if (address == HADDR_UNDEF || address > kMaxAddress || size > kMaxAddress - address) return -1;
  auto* bytes = static_cast<char*>(buffer);
  const uint64_t total = file->Source->Size();
  const size_t within = address < total ? static_cast<size_t>(std::min<uint64_t>(size, total - address)) : 0;
  try {
    for (size_t done = 0; done < within;) {
      const size_t wanted = std::min(kReadBlock, within - done);
      if (file->Source->ReadAt(address + done, bytes + done, wanted) != wanted) return -1;
      done += wanted;
    }
  } catch (...) {
    return -1;  // nothing may unwind through HDF5
  }
  std::memset(bytes + within, 0, size - within);
  return 0;
}

herr_t Write(H5FD_t*, H5FD_mem_t, hid_t, haddr_t, size_t, const void*) { return -1; }

H5FD_class_t SourceDriverClass() {
  H5FD_class_t driver{};
  driver.name = "corvane-byte-source";
  driver.maxaddr = kMaxAddress;
  driver.fc_degree = H5F_CLOSE_STRONG;
  driver.fapl_size = sizeof(SourceAccess);
  driver.fapl_copy = CopyAccess;
  driver.fapl_free = FreeAccess;
  driver.open = Open;
  driver.close = Close;
  driver.cmp = Compare;
  driver.query = Query;
  driver.get_eoa = GetEnd;
  driver.set_eoa = SetEnd;
  driver.get_eof = GetSize;
  driver.read = Read;
  driver.write = Write;
  const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
  std::copy(std::begin(map), std::end(map), std::begin(driver.fl_map));
  return driver;
}

// The driver's id, registered on first use and again should the library
// have been closed and opened since.
hid_t SourceDriver() {
  static hid_t driver = -1;
  if (driver < 0 || H5Iis_valid(driver) <= 0) {
    const H5FD_class_t kind = SourceDriverClass();
    driver = H5FDregister(&kind);
  }
  return driver;
}

// Closes a property list when it goes out of scope.
struct AccessList {
  hid_t Id = H5Pcreate(H5P_FILE_ACCESS);
  ~AccessList() {
    if (Id >= 0) H5Pclose(Id);
  }
};

}  // namespace

hid_t OpenHdf5Source(const ByteSource& source) {
  const hid_t driver = SourceDriver();
  const AccessList access;
  const SourceAccess info{&source};
  if (driver < 0 || access.Id < 0 || H5Pset_driver(access.Id, driver, &info) < 0) return -1;
  // The name only tells files apart in HDF5's messages, never opened.
  return H5Fopen("corvane-byte-source", H5F_ACC_RDONLY, access.Id);
}

}  // namespace corvane
