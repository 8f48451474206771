// The platform layer on Windows: CreateFileW, ReadFile at an OVERLAPPED
// offset, GetFileInformationByHandle, MultiByteToWideChar (code page 932)
// and FormatMessageW. Built with mingw-w64 (checked under Wine) and meant
// to build with MSVC too.
//
// What a user sees must not depend on the system: the same file gives the
// same names, and the same failure the same reason, as on POSIX. Hence the
// Windows-31J decoder checks the byte structure itself before it trusts
// the converter, and the common error codes get the texts of their errno
// counterparts.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include "core/platform/platform.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <random>
#include <thread>

#include "core/messages/messages.h"
#include "core/platform/parallel.h"

namespace corvane::platform {
namespace {

// UTF-8 to UTF-16 for the wide-string calls. Invalid UTF-8 cannot come from
// the program's own text; the system's converter replaces it.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  std::wstring wide(utf8.size(), L'\0');  // never more UTF-16 units than UTF-8 bytes
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(std::max(n, 0)));
  return wide;
}

// Appends the UTF-8 form of `n` UTF-16 units; an unpaired surrogate
// becomes U+FFFD.
void AppendUtf8(const wchar_t* wide, size_t n, std::string& out) {
  if (n == 0) return;
  const size_t at = out.size();
  out.resize(at + n * 3);  // a UTF-16 unit takes at most three UTF-8 bytes
  const int written = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), out.data() + at,
                                            static_cast<int>(n * 3), nullptr, nullptr);
  out.resize(at + static_cast<size_t>(std::max(written, 0)));
}

// FILETIME counts 100-nanosecond ticks.
FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  const uint64_t ticks = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  return FileStamp{(uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, static_cast<int64_t>(ticks / 10000000),
                   static_cast<int64_t>(ticks % 10000000 * 100)};
}

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Windows says only that a path or file was not found when a file stands
// where it needs a folder; POSIX says ENOTDIR, and the user should read the same.
// The nearest part of the path that exists tells the two apart.
SystemError PathNotFound(const std::wstring& path, DWORD code) {
  for (size_t end = path.find_last_of(L"\\/"); end != std::wstring::npos && end > 0;
       end = path.find_last_of(L"\\/", end - 1)) {
    const std::wstring part = path.substr(0, end);
    if (part.back() == L':' || part.back() == L'\\' || part.back() == L'/') break;  // a drive or a share's root
    const DWORD attributes = ::GetFileAttributesW(part.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SystemError::FromErrno(ENOTDIR);
    break;
  }
  return SystemError::FromWindows(code);
}

}  // namespace

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, SystemError& error) {
  // Others may go on writing (a spreadsheet that holds the file open), as
  // on POSIX; the changed-file check catches a write during the read.
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open, so that it is told
  // apart from a file that may not be read.
  const std::wstring wide = Wide(path);
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    error = code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND ? PathNotFound(wide, code)
                                                                         : SystemError::FromWindows(code);
    return nullptr;
  }
  // A pipe, a console or a device (NUL, COM1) is no file to read whole.
  // Asked first: a device has no file information to give.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    error = SystemError::FromErrno(kNotRegularFile);
    ::CloseHandle(file);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) {
    error = SystemError::FromWindows(::GetLastError());
    ::CloseHandle(file);
    return nullptr;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = SystemError::FromErrno(EISDIR);
    ::CloseHandle(file);
    return nullptr;
  }
  error = SystemError();
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(reinterpret_cast<intptr_t>(file), StampOf(info)));
}

ReadOnlyFile::~ReadOnlyFile() { ::CloseHandle(HandleOf(handle_)); }

size_t ReadOnlyFile::ReadAt(uint64_t offset, char* buffer, size_t length, SystemError& error) const {
  size_t done = 0;
  while (done < length) {
    // The offset travels with each call, so threads never share a position.
    // (Windows runs the calls of one handle opened without
    // FILE_FLAG_OVERLAPPED one after another; each is a copy from the file
    // cache, so that costs little.)
    OVERLAPPED at{};
    const uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const auto want = static_cast<DWORD>(std::min<size_t>(length - done, DWORD{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(HandleOf(handle_), buffer + done, want, &got, &at)) {
      const DWORD code = ::GetLastError();
      if (code != ERROR_HANDLE_EOF) error = SystemError::FromWindows(code);
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool ReadOnlyFile::CurrentStamp(FileStamp& stamp, SystemError& error) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(HandleOf(handle_), &info)) {
    error = SystemError::FromWindows(::GetLastError());
    return false;
  }
  stamp = StampOf(info);
  return true;
}

std::string SystemWording(SystemError error) {
  if (error.Source == SystemError::Kind::Errno) {
    char buffer[256] = {};
    if (::strerror_s(buffer, sizeof buffer, static_cast<int>(error.Code)) == 0 && buffer[0] != '\0') return buffer;
    return "Unknown error " + std::to_string(error.Code);
  }
  // The codes a file read meets, worded as their errno counterparts are.
  switch (error.Code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return std::string(messages::kReasonNotFound);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED: return std::string(messages::kReasonAccessDenied);
    case ERROR_DIRECTORY: return std::string(messages::kReasonNotAFolder);
    case ERROR_FILENAME_EXCED_RANGE: return std::string(messages::kReasonPathTooLong);
    case ERROR_CANT_RESOLVE_FILENAME: return std::string(messages::kReasonLinkLoop);
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return std::string(messages::kReasonIoError);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES: return std::string(messages::kReasonOutOfMemory);
    case ERROR_TOO_MANY_OPEN_FILES: return std::string(messages::kReasonTooManyOpenFiles);
    default: break;
  }
  // Anything else in the user's own language, as Windows words it.
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error.Code,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string wording;
  if (n > 0 && text != nullptr) AppendUtf8(text, n, wording);
  if (text != nullptr) ::LocalFree(text);
  while (!wording.empty() && (wording.back() == '\n' || wording.back() == '\r' || wording.back() == ' ')) {
    wording.pop_back();
  }
  return wording.empty() ? "Unknown error " + std::to_string(error.Code) : wording;
}

namespace {

// The byte classes of Windows-31J: a lead byte and the byte after it form
// one character; a half-width katakana is one byte; 0x80, 0xA0 and 0xFD to
// 0xFF start none.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsSingle(unsigned char c) { return c < 0x80 || (c >= 0xA1 && c <= 0xDF); }

// The length of the character that starts at `p` by its bytes alone: 1,
// 2, or 0 for a byte that starts none here.
size_t CharacterLength(const unsigned char* p, size_t n) {
  if (IsSingle(p[0])) return 1;
  return IsLead(p[0]) && n >= 2 && IsTrail(p[1]) ? 2 : 0;
}

// A marker for a decoder that has its converter; Windows keeps no state.
char converterPresent;

constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

Windows31JRunDecoder::Windows31JRunDecoder()
    : converter_(::IsValidCodePage(932) ? static_cast<void*>(&converterPresent) : nullptr) {}

Windows31JRunDecoder::~Windows31JRunDecoder() = default;

void Windows31JRunDecoder::AppendRun(std::string_view run, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(run.data());
  const size_t n = run.size();
  if (converter_ == nullptr) {
    for (size_t i = 0; i < n; ++i) out.append(kReplacement, 3);
    return;
  }
  // The converter only ever sees whole characters by the byte structure:
  // given a byte that starts none, code page 932 maps some (0x80 to U+0080
  // on some versions) where iconv refuses them. A byte structure that is
  // whole can still hold a pair the table lacks (0x85 0x40); then the
  // chunk goes again one character at a time.
  constexpr size_t kChunk = 256;
  wchar_t wide[kChunk];
  auto convert = [&](size_t from, size_t to) {
    const int got = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, run.data() + from, static_cast<int>(to - from),
                                          wide, static_cast<int>(kChunk));
    if (got > 0) AppendUtf8(wide, static_cast<size_t>(got), out);
    return got > 0;
  };
  size_t i = 0;
  while (i < n) {
    size_t end = i;
    for (size_t length; end < n && end - i + 2 <= kChunk && (length = CharacterLength(p + end, n - end)) > 0;) {
      end += length;
    }
    if (end == i) {
      // A byte that starts no character: U+FFFD for it alone, and
      // decoding goes on at the next byte, as iconv's repair does.
      out.append(kReplacement, 3);
      ++i;
      continue;
    }
    if (convert(i, end)) {
      i = end;
      continue;
    }
    // One character at a time; one the table lacks gives U+FFFD for its
    // first byte and decoding goes on at its second.
    while (i < end) {
      const size_t length = CharacterLength(p + i, n - i);
      if (convert(i, i + length)) {
        i += length;
      } else {
        out.append(kReplacement, 3);
        ++i;
      }
    }
  }
}

namespace {

// Appends the Windows-31J form of `utf8` and gives true when every
// character has an exact one. Without best fit, a character the code page
// lacks gives the default character and says so, instead of a look-alike.
bool AppendWindows31J(std::string_view utf8, std::string& out) {
  if (utf8.empty()) return true;
  std::wstring wide(utf8.size(), L'\0');
  const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                          wide.data(), static_cast<int>(wide.size()));
  if (units <= 0) return false;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(units) * 2);  // at most two bytes a character
  BOOL usedDefault = FALSE;
  const int bytes = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data() + at,
                                          units * 2, nullptr, &usedDefault);
  out.resize(at + static_cast<size_t>(std::max(bytes, 0)));
  if (bytes <= 0 || usedDefault) return false;
  // Code page 932 also writes U+0080 and U+F8F0 to U+F8F3 as the single
  // bytes 0x80, 0xA0 and 0xFD to 0xFF, which start no character on reading
  // (and which iconv refuses): such a file would not read back as written.
  const auto* p = reinterpret_cast<const unsigned char*>(out.data());
  for (size_t i = at, length; i < out.size(); i += length) {
    if ((length = CharacterLength(p + i, out.size() - i)) == 0) return false;
  }
  return true;
}

}  // namespace

bool EncodeWindows31J(std::string_view utf8, std::string& out) {
  out.clear();
  return AppendWindows31J(utf8, out);
}

std::string NormalizeString(std::string_view text) {
  if (text.empty()) return std::string();
  const std::wstring wide = Wide(text);  // invalid UTF-8 becomes U+FFFD, as with ICU
  // NFKC can grow a text; the system says how much room it needs, and asks
  // for more when its own estimate was short.
  int room = ::NormalizeString(NormalizationKC, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  for (int attempt = 0; attempt < 4 && room > 0; ++attempt) {
    std::wstring normal(static_cast<size_t>(room), L'\0');
    const int n = ::NormalizeString(NormalizationKC, wide.data(), static_cast<int>(wide.size()), normal.data(), room);
    if (n > 0) {
      std::string out;
      AppendUtf8(normal.data(), static_cast<size_t>(n), out);
      return out;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    room = -n;
  }
  return std::string(text);
}

namespace {

// The write errors every system words alike: a full disk and a failed
// device come as their errno values.
SystemError WriteError(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return SystemError::FromErrno(ENOSPC);
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return SystemError::FromErrno(EIO);
    default: return SystemError::FromWindows(code);
  }
}

}  // namespace

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& path, SystemError& error) {
  std::unique_ptr<ReplacingFile> file(new ReplacingFile());
  file->target_ = path;
  const std::wstring wide = Wide(path);
  // What stands at the path now: nothing, a folder, a file on a disk, or a
  // device (NUL, a pipe), which is written in place.
  const HANDLE existing = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    const DWORD type = ::GetFileType(existing);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool folder = type == FILE_TYPE_DISK && ::GetFileInformationByHandle(existing, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(existing);
    if (folder) {
      error = SystemError::FromErrno(EISDIR);
      return nullptr;
    }
    if (type != FILE_TYPE_DISK) {
      const HANDLE device = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (device == INVALID_HANDLE_VALUE) {
        error = SystemError::FromWindows(::GetLastError());
        return nullptr;
      }
      file->handle_ = reinterpret_cast<intptr_t>(device);
      return file;
    }
    file->targetExists_ = true;
  }
  const size_t slash = path.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (folder.empty() && path.size() >= 2 && path[1] == ':') folder = path.substr(0, 2);  // "C:name"
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".corvane-%08x%08x.tmp", static_cast<unsigned>(seed()), static_cast<unsigned>(seed()));
    const std::string temporary = folder + name;
    const HANDLE created = ::CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      const std::wstring wideTemporary = Wide(temporary);
      error = code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND ? PathNotFound(wideTemporary, code)
                                                                           : SystemError::FromWindows(code);
      return nullptr;
    }
    file->handle_ = reinterpret_cast<intptr_t>(created);
    file->temporary_ = temporary;
    return file;
  }
  error = SystemError::FromErrno(EEXIST);
  return nullptr;
}

ReplacingFile::~ReplacingFile() {
  if (handle_ != -1) ::CloseHandle(HandleOf(handle_));
  if (!temporary_.empty()) ::DeleteFileW(Wide(temporary_).c_str());
}

bool ReplacingFile::Write(std::string_view bytes, SystemError& error) {
  for (size_t done = 0; done < bytes.size();) {
    DWORD wrote = 0;
    const auto want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, DWORD{1} << 30));
    if (!::WriteFile(HandleOf(handle_), bytes.data() + done, want, &wrote, nullptr)) {
      error = WriteError(::GetLastError());
      return false;
    }
    if (wrote == 0) {
      error = SystemError::FromErrno(EIO);
      return false;
    }
    done += wrote;
  }
  return true;
}

bool ReplacingFile::Commit(SystemError& error) {
  const HANDLE file = HandleOf(handle_);
  handle_ = -1;
  // A device written in place has nothing to flush to a disk.
  const bool flushed = temporary_.empty() || ::FlushFileBuffers(file);
  const DWORD flushError = ::GetLastError();
  if (!::CloseHandle(file) && flushed) {
    error = WriteError(::GetLastError());
    return false;
  }
  if (!flushed) {
    error = WriteError(flushError);
    return false;
  }
  if (temporary_.empty()) return true;
  const std::wstring target = Wide(target_);
  const std::wstring temporary = Wide(temporary_);
  // ReplaceFileW keeps the replaced file's attributes and permissions; a
  // target that is new (or went meanwhile) is simply moved into place.
  if (!(targetExists_ && ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                        nullptr, nullptr)) &&
      !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = SystemError::FromWindows(::GetLastError());
    return false;
  }
  temporary_.clear();
  return true;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string argument;
    AppendUtf8(wide[i], std::wcslen(wide[i]), argument);
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

int UsableProcessorCount() {
  // The process's mask covers its own processor group (up to 64
  // processors); where the system cannot say, every processor there is.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    int count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Large pages need a privilege that planners' accounts do not have.
void AdviseHugePages(void*, size_t) {}

// A heap block is given back whole when it is freed; the system has no
// request that frees some of its pages sooner.
void DiscardPages(void*, size_t, int) {}

void PrefaultWritable(void* begin, size_t bytes, int threads) {
  // Windows has no request for this, and the range may hold no objects yet
  // (a vector's reserved storage), so it is never touched: locking a piece
  // makes the system bring its pages in, and they stay when it is unlocked.
  // Small pieces, so that the few locked at a time stay within the working
  // set's minimum (under Wine, mlock and its limit); a refused lock costs
  // only the speed.
  RunOnPageSlices(begin, bytes, threads, [](char* from, size_t length) {
    constexpr size_t kPiece = size_t{32} << 10;
    for (size_t done = 0; done < length; done += kPiece) {
      const size_t piece = std::min(kPiece, length - done);
      if (::VirtualLock(from + done, piece)) ::VirtualUnlock(from + done, piece);
    }
  });
}

}  // namespace corvane::platform
