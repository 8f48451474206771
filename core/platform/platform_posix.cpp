// The platform layer on POSIX systems with glibc: pread, fstat, iconv,
// strerror_r and madvise, and ICU for Unicode normalisation.
#include "core/platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include "core/platform/parallel.h"

namespace corvane::platform {
namespace {

FileStamp StampOf(const struct stat& info) {
  return FileStamp{static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                   static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, SystemError& error) {
  // Without O_NONBLOCK a FIFO would hold the open until a writer came,
  // which may be never; what is not a regular file is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError::FromErrno(errno);
    return nullptr;
  }
  auto refuse = [&](int code) {
    error = SystemError::FromErrno(code);
    ::close(fd);
    return nullptr;
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return refuse(errno);
  if (S_ISDIR(info.st_mode)) return refuse(EISDIR);
  if (!S_ISREG(info.st_mode)) return refuse(kNotRegularFile);
  // The files of /proc and /sys say they are regular and empty, yet give
  // bytes made up as they are read: their size says nothing of them.
  char probe = 0;
  if (info.st_size == 0 && ::pread(fd, &probe, 1, 0) > 0) return refuse(kNotRegularFile);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  error = SystemError();
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, StampOf(info)));
}

ReadOnlyFile::~ReadOnlyFile() { ::close(static_cast<int>(handle_)); }

size_t ReadOnlyFile::ReadAt(uint64_t offset, char* buffer, size_t length, SystemError& error) const {
  const int fd = static_cast<int>(handle_);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = SystemError::FromErrno(errno);
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool ReadOnlyFile::CurrentStamp(FileStamp& stamp, SystemError& error) const {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) {
    error = SystemError::FromErrno(errno);
    return false;
  }
  stamp = StampOf(info);
  return true;
}

std::string SystemWording(SystemError error) {
  char buffer[256];
  // The GNU strerror_r gives a pointer that may or may not be `buffer`.
  return std::string(strerror_r(static_cast<int>(error.Code), buffer, sizeof buffer));
}

Windows31JRunDecoder::Windows31JRunDecoder() {
  iconv_t cd = ::iconv_open("UTF-8", "CP932");
  converter_ = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
}

Windows31JRunDecoder::~Windows31JRunDecoder() {
  if (converter_ != nullptr) ::iconv_close(static_cast<iconv_t>(converter_));
}

void Windows31JRunDecoder::AppendRun(std::string_view run, std::string& out) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  if (converter_ == nullptr) {
    for (size_t i = 0; i < run.size(); ++i) out.append(kReplacement, 3);
    return;
  }
  auto cd = static_cast<iconv_t>(converter_);
  char* in = const_cast<char*>(run.data());
  size_t inLeft = run.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (result == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: this byte starts no character; replace it alone.
      out.append(kReplacement, 3);
      ++in;
      --inLeft;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

bool EncodeWindows31J(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  const iconv_t cd = ::iconv_open("CP932", "UTF-8");
  Windows31JRunDecoder decoder;
  std::string encoded, decoded;
  bool ok = true;
  size_t i = 0;
  while (ok && i < utf8.size()) {
    // ASCII as it stands; between, a run of the other bytes, which is whole
    // characters when the text is valid UTF-8.
    size_t end = i;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
    out.append(utf8, i, end - i);
    i = end;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
    if (end == i) break;
    const std::string_view run = utf8.substr(i, end - i);
    encoded.clear();
    ok = cd != reinterpret_cast<iconv_t>(-1);
    char* in = const_cast<char*>(run.data());
    size_t inLeft = run.size();
    while (ok && inLeft > 0) {
      char buffer[1024];
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
      encoded.append(buffer, static_cast<size_t>(outPtr - buffer));
      ok = result != static_cast<size_t>(-1) || errno == E2BIG;
    }
    // iconv maps some characters to a near neighbour (U+2212 to the
    // full-width minus); only a run that comes back as itself is held
    // exactly, which is what the Windows side's no-best-fit flag says.
    if (ok) {
      decoded.clear();
      decoder.AppendRun(encoded, decoded);
      ok = decoded == run;
    }
    out += encoded;
    i = end;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
  return ok;
}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& path, SystemError& error) {
  std::unique_ptr<ReplacingFile> file(new ReplacingFile());
  file->target_ = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // The link stays; what it points to is replaced. A dangling link is
    // replaced itself.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      file->target_ = resolved;
      std::free(resolved);
    }
  }
  if (::stat(file->target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = SystemError::FromErrno(EISDIR);
      return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
      const int fd = ::open(file->target_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) {
        error = SystemError::FromErrno(errno);
        return nullptr;
      }
      file->handle_ = fd;
      return file;
    }
    // A file that may not be written is refused as before, though the
    // folder would let it be replaced.
    if (::access(file->target_.c_str(), W_OK) != 0) {
      error = SystemError::FromErrno(errno);
      return nullptr;
    }
    file->targetExists_ = true;
  }
  const size_t slash = file->target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : file->target_.substr(0, slash + 1);
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".corvane-%08x%08x.tmp", static_cast<unsigned>(seed()), static_cast<unsigned>(seed()));
    const std::string temporary = folder + name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = SystemError::FromErrno(errno);
      return nullptr;
    }
    file->handle_ = fd;
    file->temporary_ = temporary;
    // The replaced file's permissions stay; a new one gets the usual ones.
    if (file->targetExists_) ::fchmod(fd, info.st_mode & 07777);
    return file;
  }
  error = SystemError::FromErrno(EEXIST);
  return nullptr;
}

ReplacingFile::~ReplacingFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacingFile::Write(std::string_view bytes, SystemError& error) {
  const int fd = static_cast<int>(handle_);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = SystemError::FromErrno(n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReplacingFile::Commit(SystemError& error) {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  // A device or a FIFO written in place has nothing to flush to a disk.
  const bool synced = temporary_.empty() || ::fsync(fd) == 0;
  const int syncError = errno;
  if (::close(fd) != 0 && synced) {
    error = SystemError::FromErrno(errno == EINTR ? EIO : errno);
    return false;
  }
  if (!synced) {
    error = SystemError::FromErrno(syncError);
    return false;
  }
  if (temporary_.empty()) return true;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = SystemError::FromErrno(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

std::string NormalizeString(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  if (U_FAILURE(status) || text.size() > static_cast<size_t>(INT32_MAX / 4)) return std::string(text);
  const auto length = static_cast<int32_t>(text.size());
  // UTF-8 never needs more UTF-16 units than bytes.
  std::vector<UChar> wide(text.size() + 1);
  int32_t wideLength = 0;
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, text.data(), length, 0xFFFD, nullptr,
                       &status);
  if (U_FAILURE(status)) return std::string(text);
  // NFKC can grow a text (one ligature becomes several letters); ask again
  // with the size ICU gives when the first guess is short.
  std::vector<UChar> normal(static_cast<size_t>(wideLength) * 2 + 16);
  int32_t normalLength = unorm2_normalize(nfkc, wide.data(), wideLength, normal.data(), static_cast<int32_t>(normal.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    normal.resize(static_cast<size_t>(normalLength) + 1);
    normalLength = unorm2_normalize(nfkc, wide.data(), wideLength, normal.data(), static_cast<int32_t>(normal.size()), &status);
  }
  if (U_FAILURE(status)) return std::string(text);
  std::string out(static_cast<size_t>(normalLength) * 3 + 1, '\0');
  int32_t outLength = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, normal.data(), normalLength, &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<size_t>(outLength));
  return out;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseBinaryStandardStreams() {}

int UsableProcessorCount() {
  const unsigned every = std::max(std::thread::hardware_concurrency(), 1u);
#ifdef CPU_ALLOC
  // The mask is sized for the processors the kernel may know of, which can
  // be more than are online; a mask too small for the kernel's is grown.
  for (size_t processors = std::max<size_t>(every, 1024); processors <= (size_t{1} << 20); processors *= 2) {
    cpu_set_t* mask = CPU_ALLOC(processors);
    if (mask == nullptr) break;
    const size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, mask);
    const bool got = ::sched_getaffinity(0, size, mask) == 0;
    const int count = got ? CPU_COUNT_S(size, mask) : 0;
    const bool tooSmall = !got && errno == EINVAL;
    CPU_FREE(mask);
    if (got) return std::max(count, 1);
    if (!tooSmall) break;
  }
#endif
  return static_cast<int>(every);
}

uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

void AdviseHugePages(void* begin, size_t bytes) {
  RunOnPageSlices(begin, bytes, 1, [](char* from, size_t length) { ::madvise(from, length, MADV_HUGEPAGE); });
}

void PrefaultWritable(void* begin, size_t bytes, int threads) {
  // Where the kernel refuses the request nothing changes but the speed.
#ifdef MADV_POPULATE_WRITE
  RunOnPageSlices(begin, bytes, threads, [](char* from, size_t length) { ::madvise(from, length, MADV_POPULATE_WRITE); });
#else
  (void)threads;
#endif
}

void DiscardPages(void* begin, size_t bytes, int threads) {
  RunOnPageSlices(begin, bytes, threads, [](char* from, size_t length) { ::madvise(from, length, MADV_DONTNEED); });
}

}  // namespace corvane::platform
