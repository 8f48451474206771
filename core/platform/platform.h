// The few things the core asks of the operating system, one implementation
// per system chosen at build time (platform_posix.cpp, platform_windows.cpp).
// Nothing else in the core knows which system it runs on.
//
// Paths are UTF-8 throughout the program; an implementation turns them
// into whatever the system takes (wide strings on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/system_error.h"

namespace corvane::platform {

// ---- Files ----

// What the changed-file check compares: a file whose stamp differs from
// the one it had when it was opened has been changed. The time is kept in
// the finest unit the system gives.
struct FileStamp {
  uint64_t Size = 0;
  int64_t ModifiedSeconds = 0;
  int64_t ModifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// A regular file opened read-only, closed when the object goes.
class ReadOnlyFile {
 public:
  // Opens the file at `path` (UTF-8) and takes its stamp. On failure gives
  // null and sets `error`; a folder is refused with the errno value EISDIR
  // on every system, so that its reason reads the same everywhere, and
  // anything else that is not a regular file (a FIFO, a device, a file of
  // /proc whose size is no size) with kNotRegularFile. Never waits: a FIFO
  // without a writer is refused at once.
  static std::unique_ptr<ReadOnlyFile> Open(const std::string& path, SystemError& error);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // The stamp taken when the file was opened.
  const FileStamp& OpenedStamp() const { return opened_; }

  // Copies up to `length` bytes from `offset` and gives how many it copied:
  // fewer than asked only at the end of the file, or on a read error, which
  // then sets `error`. A file that shrank gives a short read, not a fault.
  // May be called from several threads at once (each with its own buffer
  // and error); calls do not move any shared position.
  size_t ReadAt(uint64_t offset, char* buffer, size_t length, SystemError& error) const;

  // The file's stamp as it is now; false with `error` set when the system
  // cannot say. Safe to call while reads are under way.
  bool CurrentStamp(FileStamp& stamp, SystemError& error) const;

 private:
  ReadOnlyFile(intptr_t handle, const FileStamp& opened) : handle_(handle), opened_(opened) {}
  intptr_t handle_;  // the system's handle: a file descriptor, or a HANDLE
  FileStamp opened_;
};

// ---- Errors ----

// The system's own wording for an error that SystemErrorText's common
// table does not cover (for a Windows code: the whole mapping, the common
// codes to the same texts as their errno counterparts). Never empty.
std::string SystemWording(SystemError error);

// ---- Text ----

// Decodes Windows-31J runs to UTF-8. Holds the system's converter, so it is
// not thread-safe: one decoder per thread.
class Windows31JRunDecoder {
 public:
  Windows31JRunDecoder();
  ~Windows31JRunDecoder();
  Windows31JRunDecoder(const Windows31JRunDecoder&) = delete;
  Windows31JRunDecoder& operator=(const Windows31JRunDecoder&) = delete;

  // Appends the UTF-8 form of `run` to `out`, left to right: each character
  // Windows-31J holds becomes its UTF-8 form; at a byte where no character
  // can be read (a byte that starts none, a lead byte without a fitting
  // trail byte, a lead byte at the end of the run) that one byte becomes
  // U+FFFD and decoding goes on at the next byte. Without a converter
  // every byte becomes U+FFFD.
  void AppendRun(std::string_view run, std::string& out);

 private:
  void* converter_;  // the system's converter state, or null
};

// Replaces `out` with the Windows-31J form of the UTF-8 text `utf8` and
// gives true. A character that Windows-31J cannot hold exactly gives
// false, `out` then unspecified; so does a byte of invalid UTF-8 (the text
// layer names the character). ASCII is copied as it stands. No best-fit
// stand-ins: U+00A5 is not 0x5C, U+2212 is not the full-width minus, since
// the file would read back as other text.
//   POSIX: iconv, each run of non-ASCII characters decoded back and
//   compared.
//   Windows: WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, …) with
//   lpUsedDefaultChar, which reports the same characters.
[[nodiscard]] bool EncodeWindows31J(std::string_view utf8, std::string& out);

// ---- Writing files ----

// A file written under a temporary name in its target's folder, which takes
// the target's place only when every byte has been written, flushed to the
// disk and closed: a write that fails at any point leaves the target as it
// was, and the temporary file goes with the object. A target that exists
// but is not a regular file (a device such as /dev/null, a FIFO) holds
// nothing to keep and is written in place. A symbolic link is kept: the
// file it points to is replaced. An existing target keeps its permissions,
// and one that may not be written is refused.
class ReplacingFile {
 public:
  // Makes the temporary file for the target at `path` (UTF-8); null with
  // `error` set when it cannot (a folder as the target gives EISDIR).
  static std::unique_ptr<ReplacingFile> Create(const std::string& path, SystemError& error);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Where the bytes go until Commit: the temporary file (or the target
  // written in place), for a library that writes a file by its name. What
  // it writes there, whole, takes the target's place on Commit.
  const std::string& WritingPath() const { return temporary_.empty() ? target_ : temporary_; }

  // Appends `bytes`; false with `error` set when the system refuses them.
  [[nodiscard]] bool Write(std::string_view bytes, SystemError& error);

  // Flushes and closes the file and puts it in the target's place; false
  // with `error` set when any step fails, the target then as it was. Once.
  [[nodiscard]] bool Commit(SystemError& error);

 private:
  ReplacingFile() = default;
  intptr_t handle_ = -1;    // the open temporary file (or the target written in place)
  std::string target_;      // the file to replace
  std::string temporary_;   // empty when the target is written in place
  bool targetExists_ = false;
};

// Writes `bytes` whole to `path` (UTF-8) through a ReplacingFile. Gives
// false with `error` set when it cannot be made, written or put in place;
// the file at `path` is then as it was. Write errors that mean a full disk
// or a failed device come as ENOSPC and EIO on every system.
[[nodiscard]] inline bool WriteWholeFile(const std::string& path, std::string_view bytes, SystemError& error) {
  const std::unique_ptr<ReplacingFile> file = ReplacingFile::Create(path, error);
  return file != nullptr && file->Write(bytes, error) && file->Commit(error);
}

// The NFKC form of UTF-8 text: full-width letters and digits become their
// plain forms, U+3000 a space, compatibility characters their usual ones.
// Text that cannot be normalised comes back as it is. Used only to suggest
// the OD zone a group member may mean, never on the reading path.
// POSIX: ICU (unorm2_getNFKCInstance). Windows: platform_windows.cpp must
// give the same with the system's NormalizeString(NormalizationKC, …) over
// UTF-16, so that both builds make the same suggestions.
std::string NormalizeString(std::string_view text);

// ---- The program ----

// The program's arguments as UTF-8, its own name first. On Windows they are
// taken from the wide command line, since `argv` there is in the ANSI code
// page and loses what that cannot hold.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes standard output and standard error pass bytes through as they are
// written; Windows would otherwise write each LF as CR LF.
void UseBinaryStandardStreams();

// ---- Processors ----

// How many processors this process may run on: those of its CPU affinity
// (a `taskset` or a container's CPU set narrows it), at least one. Where
// the system cannot say, every processor the computer has.
int UsableProcessorCount();

// ---- Memory ----

// The computer's physical memory in bytes; 0 when the system cannot say.
uint64_t PhysicalMemoryBytes();

// Asks the system to make the pages of the writable range [begin,
// begin + bytes) present now, with up to `threads` threads, so that the
// first writes into a large fresh array do not each stop for a page fault.
// No huge pages are asked for (AdviseHugePages does): on a virtual machine
// that gives freed memory back to its host they come fast only right after
// a run, and take several times as long as small pages once the last run
// is a few seconds old (bench/README.md). The bytes are never read or
// written (the range may be storage that holds no objects yet), so nothing
// changes but the speed; where the system has no such request, nothing at
// all.
void PrefaultWritable(void* begin, size_t bytes, int threads);

// Gives the whole pages of [begin, begin + bytes), writable memory about to
// be freed, back to the system now, with up to `threads` threads: their
// contents are lost (they read as zeros if touched again), and freeing the
// range afterwards has little left to do. Where the system has no such
// request, nothing.
void DiscardPages(void* begin, size_t bytes, int threads);

// Asks the system to back the whole pages of [begin, begin + bytes) with
// huge pages where it gives them, as they are first written, so that a
// large fresh buffer that is filled bit by bit costs fewer page faults (and
// less to give back). Nothing is brought in now and nothing changes but the
// speed; where the system has no such request, nothing at all.
void AdviseHugePages(void* begin, size_t bytes);

}  // namespace corvane::platform
