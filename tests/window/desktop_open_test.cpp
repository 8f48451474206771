// The desktop's opener is asked for its verdict: an xdg-open that fails (no
// program, or one that cannot run) is a refusal, one that succeeds or is
// still at work is not. It leaves no file behind.
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "desktop_open.h"
#include "fake_platform.h"

namespace corvane {
namespace {

using testing::EnsureApplication;

TEST(OpenWithXdgOpen, HearsTheOpenersVerdict) {
  EnsureApplication();
  const struct {
    const char* name;
    const char* script;  // the stand-in xdg-open
    bool opened;
  } rows[] = {
      {"a program was started", "#!/bin/sh\nexit 0\n", true},
      {"no program can open it (x-terminal-emulator missing)", "#!/bin/sh\necho not found >&2\nexit 4\n", false},
      {"no association", "#!/bin/sh\nexit 3\n", false},
      // Still running the program it started when the wait is over: what
      // it says later no longer counts.
      {"a program started in the foreground", "#!/bin/sh\nsleep 4\nexit 3\n", true},
  };
  const QByteArray path = qgetenv("PATH");
  const QByteArray temporary = qgetenv("TMPDIR");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir bin, scratch;
    ASSERT_TRUE(bin.isValid());
    ASSERT_TRUE(scratch.isValid());
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(row.script);
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    const std::optional<bool> opened = OpenWithXdgOpen(bin.filePath(QStringLiteral("document.txt")));
    qputenv("PATH", path);
    if (temporary.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", temporary);
    }
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, row.opened);
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());
  }
  // Without xdg-open there is nobody to ask.
  QTemporaryDir empty;
  qputenv("PATH", QFile::encodeName(empty.path()));
  EXPECT_FALSE(OpenWithXdgOpen(QStringLiteral("/tmp/document.txt")).has_value());
  qputenv("PATH", path);
}

}  // namespace
}  // namespace corvane
