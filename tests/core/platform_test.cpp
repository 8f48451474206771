// The platform layer gives the same answers on every system: the same bytes
// decode to the same names, the same characters encode or are refused
// alike, names in Japanese work as paths, a change to an open file shows in
// its stamp, and a file that cannot be opened gets the same reason. The
// expected values are written out by hand, not taken from either system.
#include "core/platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "../scratch_folder.h"
#include "core/formats/od_reader.h"
#include "core/messages/messages.h"
#include "core/platform/parallel.h"
#include "core/platform/system_error.h"
#include "core/store/read_result.h"

namespace corvane {
namespace {

// A path given in UTF-8, as the program holds paths, for the test's own
// file calls (which on Windows would otherwise read it in the ANSI code page).
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Decoded(std::string_view bytes) {
  platform::Windows31JRunDecoder decoder;
  std::string out;
  decoder.AppendRun(bytes, out);
  return out;
}

TEST(PlatformTest, Windows31JEdgeBytesDecodeAlikeOnEverySystem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      // code page 932 maps these single bytes to U+0080 and U+F8F0..U+F8F3
      {"0x80", "\x80", "\uFFFD"},
      {"0xA0", "\xA0", "\uFFFD"},
      {"0xFD 0xFE 0xFF", "\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD"},
      // a lead byte whose next byte is no second byte: only the lead goes
      {"lead byte before 0x7F", "\x81\x7F", "\uFFFD\x7F"},
      {"lead byte at the end of the run", "\x82\xA0\x81", "あ\uFFFD"},
      // well formed but unassigned: the second byte is read again alone
      {"unassigned row 0x85", "\x85\x40", "\uFFFD@"},
      {"unassigned cell after the IBM extensions", "\xFC\x4C", "\uFFFDL"},
      // the extensions and the user-defined area
      {"NEC row 13", "\x87\x40", "①"},
      {"NEC-selected IBM extension", "\xED\x40", "纊"},
      {"IBM extension", "\xFA\x40", "ⅰ"},
      {"last IBM extension", "\xFC\x4B", "黑"},
      {"first user-defined cell", "\xF0\x40", "\uE000"},
      {"last user-defined cell", "\xF9\xFC", "\uE757"},
      // the Microsoft forms of these symbols, not the JIS ones
      {"full-width reverse solidus", "\x81\x5F", "＼"},
      {"wave dash as full-width tilde", "\x81\x60", "～"},
      {"minus as full-width hyphen-minus", "\x81\x7C", "－"},
      {"not sign as full-width", "\x81\xCA", "￢"},
      // ASCII inside a run stays ASCII: no yen sign, no overline
      {"0x5C and 0x7E", "\x82\xA0\x5C\x7E", "あ\\~"},
      {"half-width katakana", "\xA1\xDF", "｡ﾟ"},
      {"second byte that is also a lead byte", "\x81\x81\x40", "＝@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decoded(c.bytes), c.utf8);
  }
}

TEST(PlatformTest, Windows31JEncodingRefusesWhatWouldNotReadBack) {
  struct Case {
    const char* name;
    std::string utf8;
    bool held;
    std::string bytes;  // when held
  } cases[] = {
      {"full-width tilde", "～", true, "\x81\x60"},
      {"NEC circled digit", "①", true, "\x87\x40"},
      {"a character of both extensions takes the IBM form", "纊", true, "\xFA\x5C"},
      {"user-defined area", "\uE000", true, "\xF0\x40"},
      {"half-width katakana", "ｱ", true, "\xB1"},
      // code page 932 writes these as single bytes that start no character
      {"U+0080", "\u0080", false, ""},
      {"U+F8F0", "\uF8F0", false, ""},
      {"U+F8F3", "\uF8F3", false, ""},
      // best-fit stand-ins would read back as other characters
      {"wave dash", "〜", false, ""},
      {"yen sign", "¥", false, ""},
      {"minus sign", "−", false, ""},
      // several characters in one run, and ASCII trail bytes among them
      {"a run of characters", "表ソ①ｱ", true, "\x95\x5C\x83\x5C\x87\x40\xB1"},
      {"a run that ends in one without a form", "表〜", false, ""},
      // invalid UTF-8
      {"surrogate", "\xED\xA0\x80", false, ""},
      {"overlong", "\xC0\xAF", false, ""},
      {"cut short", "\xE8\xA1", false, ""},
      {"outside the BMP", "𠮷", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_EQ(platform::EncodeWindows31J("a" + c.utf8 + "b", out), c.held);
    if (c.held) {
      EXPECT_EQ(out, "a" + c.bytes + "b");
      EXPECT_EQ(Decoded(c.bytes), c.utf8);
    }
  }
}

class PlatformFileTest : public testing::Test {
 protected:
  // Writes `bytes` to `path` (UTF-8) through the test's own file calls.
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(PathOf(path), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  testing_support::ScratchFolder scratch_{"corvane_platform_"};
};

TEST_F(PlatformFileTest, JapaneseFolderAndFileNames) {
  const std::string folder = scratch_.Path() + "/調査データ";
  ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
  const std::string odFile = folder + "/東京都の移動.csv";
  WriteFile(odFile, "令和2年,東京,大阪\r\n東京,1,2\r\n大阪,3,4\r\n");
  ODStore store;
  const ReadResult read = ReadODFile(odFile, store);
  ASSERT_TRUE(read.Ok()) << read.Message;
  ASSERT_EQ(store.DataSetCount(), 1);
  EXPECT_EQ(store.DataSets[0].Name, "令和2年");
  EXPECT_EQ(store.RowNames[1], "大阪");

  // The message names the path as it was given.
  const std::string missing = folder + "/ない.csv";
  EXPECT_EQ(ReadODFile(missing, store).Message, messages::CannotOpen(missing, messages::kReasonNotFound));

  const std::string written = folder + "/結果①.txt";
  SystemError error;
  ASSERT_TRUE(platform::WriteWholeFile(written, "東京\r\n", error)) << SystemErrorText(error);
  EXPECT_EQ(ReadFile(written), "東京\r\n");
}

TEST_F(PlatformFileTest, StampShowsAChangeToAnOpenFile) {
  const std::string path = scratch_.Path() + "/changing.csv";
  WriteFile(path, "A,Z1\r\nZ1,1\r\n");
  SystemError error;
  const auto file = platform::ReadOnlyFile::Open(path, error);
  ASSERT_NE(file, nullptr) << SystemErrorText(error);
  platform::FileStamp now;
  ASSERT_TRUE(file->CurrentStamp(now, error));
  EXPECT_EQ(now, file->OpenedStamp());
  EXPECT_EQ(file->OpenedStamp().Size, 12u);

  // The same number of bytes again, stamped two seconds later: only the
  // time tells the change.
  WriteFile(path, "A,Z1\r\nZ1,2\r\n");
  std::filesystem::last_write_time(PathOf(path), std::filesystem::last_write_time(PathOf(path)) + std::chrono::seconds(2));
  ASSERT_TRUE(file->CurrentStamp(now, error));
  EXPECT_EQ(now.Size, 12u);
  EXPECT_NE(now, file->OpenedStamp());
  // What the open file gives is what it holds now.
  char bytes[12];
  EXPECT_EQ(file->ReadAt(0, bytes, sizeof bytes, error), 12u);
  EXPECT_EQ(std::string(bytes, 12), "A,Z1\r\nZ1,2\r\n");

  // A file that shrank gives a short read, not an error.
  WriteFile(path, "A,Z1\r\n");
  EXPECT_EQ(file->ReadAt(0, bytes, sizeof bytes, error), 6u);
  EXPECT_FALSE(error);
}

TEST_F(PlatformFileTest, ReasonsForFilesThatCannotBeOpened) {
  const std::string file = scratch_.Path() + "/file.csv";
  WriteFile(file, "A,Z1\r\nZ1,1\r\n");
  struct Case {
    const char* name;
    std::string path;
    std::string_view reason;
  } cases[] = {
      {"no such folder on the way", scratch_.Path() + "/ない/od.csv", messages::kReasonNotFound},
      {"an empty path", "", messages::kReasonNotFound},
      {"a folder", scratch_.Path(), messages::kReasonIsFolder},
      {"a file where a folder should be", file + "/od.csv", messages::kReasonNotAFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemError error;
    EXPECT_EQ(platform::ReadOnlyFile::Open(c.path, error), nullptr);
    EXPECT_EQ(SystemErrorText(error), c.reason);
  }
}

// Windows lets a program hold a file so that no other may open it (Excel
// does, with a workbook open); the reader then says access is denied.
// POSIX has no such lock; its file that may not be read (mode 000) is
// tested in bad_input_test.
TEST_F(PlatformFileTest, FileHeldByAnotherProgramIsDenied) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX has no lock that stops another program opening a file";
#else
  const std::string path = scratch_.Path() + "/開いている.csv";
  WriteFile(path, "A,Z1\r\nZ1,1\r\n");
  const HANDLE held = ::CreateFileW(PathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ODStore store;
  const ReadResult read = ReadODFile(path, store);
  ::CloseHandle(held);
  EXPECT_EQ(read.Status, ReadStatus::Unreadable);
  EXPECT_EQ(read.Message, messages::CannotOpen(path, messages::kReasonAccessDenied));
  EXPECT_TRUE(ReadODFile(path, store).Ok());
#endif
}

// The prefault of a fresh array asks the system and never writes: the
// range may be a vector's reserved storage, which holds no objects yet.
// Given pages that may only be read, it changes nothing and faults on none.
TEST(PlatformTest, PrefaultingNeverWritesTheBytes) {
  constexpr size_t kBytes = size_t{4} << 20;
#ifdef _WIN32
  void* pages = ::VirtualAlloc(nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
  ASSERT_NE(pages, nullptr);
#else
  void* pages = ::mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
#endif
  platform::PrefaultWritable(pages, kBytes, 4);
  const auto* bytes = static_cast<const unsigned char*>(pages);
  size_t nonzero = 0;
  for (size_t i = 0; i < kBytes; i += 4096) nonzero += bytes[i] != 0 ? 1 : 0;
  EXPECT_EQ(nonzero, 0u);
#ifdef _WIN32
  ::VirtualFree(pages, 0, MEM_RELEASE);
#else
  ::munmap(pages, kBytes);
#endif
}

// A store's array, sized without the vector writing it, holds zeros to its
// last element whatever memory it is given (here the blocks just freed
// after being filled with other bytes), for sizes around the slice and
// page edges and below the size at which the threads share the work.
TEST(PlatformTest, AssignedZerosReachEveryElement) {
  for (const size_t count : {size_t{1000}, (size_t{3} << 20) + 7, size_t{3} << 21}) {
    for (const int threads : {1, 3, 15}) {
      SCOPED_TRACE(std::to_string(count) + " values, " + std::to_string(threads) + " threads");
      ValueArray<int32_t> numbers;
      ValueArray<int64_t> wide;
      {
        // A large block freed first lets the allocator keep the next ones
        // on its heap, so that they come back with their old bytes.
        { const ValueArray<int64_t> larger(size_t{5} << 20, 1); }
        ValueArray<int32_t> used(count, 0x55555555);
        ValueArray<int64_t> usedWide(count, -1);
      }
      AssignZeros(numbers, count, threads);
      AssignZeros(wide, count, threads);
      ASSERT_EQ(numbers.size(), count);
      ASSERT_EQ(wide.size(), count);
      EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 0), static_cast<std::ptrdiff_t>(count));
      EXPECT_EQ(std::count(wide.begin(), wide.end(), 0), static_cast<std::ptrdiff_t>(count));
      ReleaseNumbers(numbers, threads);
      EXPECT_TRUE(numbers.empty());
    }
  }
}

// Pages given back before a free are only those wholly inside the range:
// the bytes around it (an allocator's own, in the same pages) stay.
TEST(PlatformTest, DiscardingPagesKeepsTheBytesAroundThem) {
  constexpr size_t kPage = 4096, kBytes = 16 * kPage;
  std::vector<unsigned char> block(kBytes + kPage, 0xAB);
  // The range starts and ends mid-page.
  unsigned char* const pageStart = reinterpret_cast<unsigned char*>(
      (reinterpret_cast<uintptr_t>(block.data()) + kPage - 1) & ~uintptr_t{kPage - 1});
  unsigned char* const begin = pageStart + 100;
  const size_t bytes = 8 * kPage;
  platform::DiscardPages(begin, bytes, 3);
  size_t changed = 0;
  for (const unsigned char* p = block.data(); p < pageStart + kPage; ++p) changed += *p != 0xAB ? 1 : 0;
  for (const unsigned char* p = pageStart + 8 * kPage; p < block.data() + block.size(); ++p) changed += *p != 0xAB ? 1 : 0;
  EXPECT_EQ(changed, 0u);
}

// The default thread count is the processors the process may run on, not
// every processor of the computer: a child narrowed to one or two of the
// processors it was given gets that many threads, and CORVANE_THREADS
// still wins over the mask.
TEST(PlatformTest, DefaultThreadCountFollowsTheCpuAffinity) {
#ifndef __linux__
  GTEST_SKIP() << "the test narrows a child's affinity with sched_setaffinity, which only Linux has";
#else
  cpu_set_t given;
  CPU_ZERO(&given);
  ASSERT_EQ(::sched_getaffinity(0, sizeof given, &given), 0);
  struct Case {
    const char* name;
    int processors;
    const char* threadsVariable;  // null: unset
    int expected;
  } cases[] = {
      {"one processor", 1, nullptr, 1},
      {"two processors", 2, nullptr, 2},
      {"the variable over the mask", 1, "3", 3},
      {"a variable that is no count", 2, "0", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (CPU_COUNT(&given) < c.processors) {
      GTEST_SKIP() << "the process may run on fewer than " << c.processors << " processors";
    }
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    int taken = 0;
    for (size_t cpu = 0; cpu < CPU_SETSIZE && taken < c.processors; ++cpu) {
      if (CPU_ISSET(cpu, &given)) {
        CPU_SET(cpu, &narrow);
        ++taken;
      }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.threadsVariable != nullptr) {
        ::setenv("CORVANE_THREADS", c.threadsVariable, 1);
      } else {
        ::unsetenv("CORVANE_THREADS");
      }
      if (::sched_setaffinity(0, sizeof narrow, &narrow) != 0) ::_exit(200);
      ::_exit(std::min(DefaultThreadCount(), 199));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.expected);
  }
#endif
}

}  // namespace
}  // namespace corvane
