// The one writer of every output: a file is replaced only once the new one
// is whole, a failure at any point leaves the old one byte for byte, and no
// temporary file stays behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#endif

#include "../file_bytes.h"
#include "../scratch_folder.h"
#include "../unprivileged.h"
#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "core/platform/system_error.h"

namespace corvane {
namespace {

using testing_support::FileBytes;
using testing_support::WriteFileBytes;

std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ReplacingFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.Path() + "/" + name; }
  testing_support::ScratchFolder scratch_{"corvane_replacing_"};
};

TEST_F(ReplacingFileTest, WritesNewFilesAndReplacesOldOnesWhole) {
  SystemError error;
  ASSERT_TRUE(platform::WriteWholeFile(Path("new.csv"), "a,b\r\n", error)) << SystemErrorText(error);
  EXPECT_EQ(FileBytes(Path("new.csv")), "a,b\r\n");
  WriteFileBytes(Path("old.csv"), std::string(5000, 'x'));
  ASSERT_TRUE(platform::WriteWholeFile(Path("old.csv"), "short\r\n", error)) << SystemErrorText(error);
  EXPECT_EQ(FileBytes(Path("old.csv")), "short\r\n");
  EXPECT_EQ(FileNames(scratch_.Path()), (std::set<std::string>{"new.csv", "old.csv"}));

  // What cannot be written is refused with the reason a reader would give,
  // and leaves nothing behind.
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  } refused[] = {
      {"a folder", Path("folder"), std::string(messages::kReasonIsFolder)},
      {"a missing folder", Path("none/out.csv"), std::string(messages::kReasonNotFound)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    error = SystemError();
    EXPECT_FALSE(platform::WriteWholeFile(c.path, "x", error));
    EXPECT_EQ(WriteErrorText(error), c.reason);
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
  EXPECT_EQ(FileNames(scratch_.Path()), (std::set<std::string>{"folder", "new.csv", "old.csv"}));

  // A file that is never committed goes, and the target stays as it was.
  {
    const auto abandoned = platform::ReplacingFile::Create(Path("old.csv"), error);
    ASSERT_NE(abandoned, nullptr);
    ASSERT_TRUE(abandoned->Write("half", error));
    EXPECT_EQ(FileNames(scratch_.Path()).size(), 4u);  // the temporary file, beside its target
  }
  EXPECT_EQ(FileBytes(Path("old.csv")), "short\r\n");
  EXPECT_EQ(FileNames(scratch_.Path()), (std::set<std::string>{"folder", "new.csv", "old.csv"}));
}

TEST(WriteErrorTextTest, WritesHaveReasonsOfTheirOwn) {
  struct Case {
    int code;
    std::string_view reason;
  } cases[] = {
      {ENOSPC, messages::kReasonDiskFull},
      {EIO, messages::kReasonWriteIoError},
      {EFBIG, messages::kReasonFileTooLarge},
      {ENOENT, messages::kReasonNotFound},  // as for a file that cannot be opened
  };
  for (const Case& c : cases) EXPECT_EQ(WriteErrorText(SystemError::FromErrno(c.code)), c.reason) << c.code;
  EXPECT_EQ(messages::kReasonDiskFull, "ディスクの空きが足りません。");
  EXPECT_EQ(messages::kReasonWriteIoError, "書き込み中に入出力エラーが起きました。");
}

#ifndef _WIN32
TEST_F(ReplacingFileTest, KeepsPermissionsLinksAndDevices) {
  SystemError error;
  WriteFileBytes(Path("kept.csv"), "old");
  ASSERT_EQ(::chmod(Path("kept.csv").c_str(), 0640), 0);
  ASSERT_TRUE(platform::WriteWholeFile(Path("kept.csv"), "new", error)) << SystemErrorText(error);
  struct stat info {};
  ASSERT_EQ(::stat(Path("kept.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A file that may not be written stays as it is, though its folder would
  // let it be replaced (run without root, whom nothing stops).
  struct stat folder {};
  ASSERT_EQ(::stat(scratch_.Path().c_str(), &folder), 0);
  ASSERT_EQ(::chmod(Path("kept.csv").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0777), 0);
  const std::string refused = unprivileged::Run([&] {
    SystemError refusal;
    if (platform::WriteWholeFile(Path("kept.csv"), "refused", refusal)) return std::string("written");
    return WriteErrorText(refusal);
  });
  EXPECT_EQ(refused, messages::kReasonAccessDenied);
  EXPECT_EQ(FileBytes(Path("kept.csv")), "new");
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), folder.st_mode & 07777), 0);
  ASSERT_EQ(::chmod(Path("kept.csv").c_str(), 0640), 0);

  // Through a symbolic link the file it points to is replaced; the link stays.
  std::filesystem::create_symlink("kept.csv", Path("link.csv"));
  ASSERT_TRUE(platform::WriteWholeFile(Path("link.csv"), "through the link", error)) << SystemErrorText(error);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.csv")));
  EXPECT_EQ(FileBytes(Path("kept.csv")), "through the link");

  // A device is written in place, never replaced.
  EXPECT_TRUE(platform::WriteWholeFile("/dev/null", "gone", error)) << SystemErrorText(error);
  EXPECT_FALSE(platform::WriteWholeFile("/dev/full", "full", error));
  EXPECT_EQ(WriteErrorText(error), messages::kReasonDiskFull);
  EXPECT_EQ(FileNames(scratch_.Path()), (std::set<std::string>{"kept.csv", "link.csv"}));
}

// In a child process: writes 1000 bytes to `target` with files limited to
// 100 bytes, and exits 0 when the write failed with EFBIG.
[[noreturn]] void WriteUnderSizeLimit(const std::string& target) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, 100};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
  SystemError error;
  const bool written = platform::WriteWholeFile(target, std::string(1000, 'n'), error);
  std::_Exit(!written && error == SystemError::FromErrno(EFBIG) ? 0 : 1);
}

// A write past a file-size limit fails as one on a disk that fills up does;
// the limit is set in a child process, which ends with it.
TEST_F(ReplacingFileTest, AFailedWriteLeavesTheOldFileByteForByte) {
  const std::string target = Path("result.csv");
  const std::string old = "前の結果\r\n";
  WriteFileBytes(target, old);
  EXPECT_EXIT(WriteUnderSizeLimit(target), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileBytes(target), old);
  EXPECT_EQ(FileNames(scratch_.Path()), (std::set<std::string>{"result.csv"}));
}
#endif

}  // namespace
}  // namespace corvane
