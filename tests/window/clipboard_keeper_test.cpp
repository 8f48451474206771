// The clipboard keeper on a real X server (an Xvfb of the test's own, found
// free by the server itself): it serves the last report after the program
// that made it has ended, refuses a file that program did not make for it,
// and leaves nothing behind when it cannot start.
//
// The test program is also the program that hands its text over:
// `clipboard_keeper_test --hand-over KEEPER TEXT` puts TEXT on the
// clipboard, starts KEEPER as its keeper as the window does at its end,
// prints the keeper's process id and ends (exit 1, printing nothing, when
// the text cannot stay).
#include <cstdio>
#include <cstring>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clipboard_keeper.h"

namespace corvane {
namespace {

constexpr char kHandOverOption[] = "--hand-over";
const QString kReport = QStringLiteral("\t東京\r\n平日\t12\r\n");

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Whether the process runs: a process that has ended but not been waited
// for (as the keeper's parent may leave it) counts as ended.
bool Running(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype end = line.lastIndexOf(')');
  return end > 0 && end + 2 < line.size() && line[end + 2] != 'Z';
}

// What a folder holds. Without a runtime folder Qt makes its own stand-in,
// runtime-USER, in the temporary folder; that is not the keeper's.
QStringList Entries(const QString& folder) {
  QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  entries.removeIf([](const QString& name) { return name.startsWith(QLatin1String("runtime-")); });
  return entries;
}

// A folder only the user can enter, as the session's runtime folder is.
struct PrivateFolder {
  PrivateFolder() { EXPECT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)); }
  QString Path() const { return dir.path(); }
  QTemporaryDir dir;
};

struct Ran {
  int ExitCode = -1;
  QByteArray Out, Err;
};

Ran RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Ran run;
  if (!process.waitForFinished(30000)) {
    ADD_FAILURE() << "did not end: " << Utf8(program);
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = process.readAllStandardOutput();
  run.Err = process.readAllStandardError();
  return run;
}

// The environment of the program that hands over: the runtime folder as
// given (none when empty) and its temporary folder.
QProcessEnvironment HandOverEnvironment(const QString& runtime, const QString& temporary) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty()) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("TMPDIR"), temporary);
  return environment;
}

Ran HandOver(const QString& keeper, const QProcessEnvironment& environment) {
  return RunProgram(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHandOverOption), keeper, kReport},
                    environment);
}

QString Link(const QString& path) { return QFileInfo(path).symLinkTarget(); }

// Puts `text` on the clipboard as another program would. X takes a new
// owner only with a time later than the last owner's, and Qt's time is that
// of the last event it has seen: a window shown now brings a fresh one.
void TakeClipboard(const QString& text) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setWindowTitle(text);
  QTest::qWait(50);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(text);
  ASSERT_TRUE(QTest::qWaitFor([clipboard] { return clipboard->ownsClipboard(); }, 5000));
}

TEST(ClipboardKeeper, ServesTheReportAfterTheProgramHasEnded) {
  const struct {
    const char* name;
    bool runtimeFolder;  // the session has one; else the program makes a folder of its own
  } rows[] = {{"in the runtime folder", true}, {"in a folder of its own", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PrivateFolder runtime, temporary;
    const Ran run = HandOver(QStringLiteral(CORVANE_EXE), HandOverEnvironment(row.runtimeFolder ? runtime.Path() : QString(), temporary.Path()));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    bool isNumber = false;
    const qint64 keeper = run.Out.trimmed().toLongLong(&isNumber);
    ASSERT_TRUE(isNumber) << run.Out.toStdString();
    ASSERT_TRUE(Running(keeper));

    // The program has ended; the keeper serves its text.
    QClipboard* clipboard = QGuiApplication::clipboard();
    EXPECT_TRUE(QTest::qWaitFor([clipboard] { return !clipboard->ownsClipboard(); }, 5000));
    EXPECT_EQ(Utf8(clipboard->text()), Utf8(kReport));
    // Nothing is left of the file that carried it over, nor of its folder.
    EXPECT_TRUE(Entries(runtime.Path()).isEmpty()) << Utf8(Entries(runtime.Path()).join(u' '));
    EXPECT_TRUE(Entries(temporary.Path()).isEmpty()) << Utf8(Entries(temporary.Path()).join(u' '));
    // It holds none of the program's streams (a pipe into grep ends with the
    // program) and no folder but the root.
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(Utf8(Link(QStringLiteral("/proc/%1/fd/%2").arg(keeper).arg(fd))), "/dev/null") << fd;
    EXPECT_EQ(Utf8(Link(QStringLiteral("/proc/%1/cwd").arg(keeper))), "/");

    // Something else on the clipboard: the keeper's work is done.
    ASSERT_NO_FATAL_FAILURE(TakeClipboard(QStringLiteral("something else")));
    EXPECT_TRUE(QTest::qWaitFor([keeper] { return !Running(keeper); }, 10000));
    if (Running(keeper)) ::kill(static_cast<pid_t>(keeper), SIGKILL);
  }
}

TEST(ClipboardKeeper, RefusesAFileTheProgramDidNotMake) {
  const QByteArray token = "0123456789abcdef0123456789abcdef";
  const QByteArray contents = token + '\n' + kReport.toUtf8();
  enum class Make { File, OthersCanRead, FolderOthersCanEnter, Link };
  const struct {
    const char* name;
    Make make;
    const char* givenToken;  // in the keeper's environment, or none
  } rows[] = {
      {"no token given, as when run by hand", Make::File, nullptr},
      {"another token", Make::File, "ffffffffffffffffffffffffffffffff"},
      {"a file others can read", Make::OthersCanRead, token.constData()},
      {"in a folder others can enter", Make::FolderOthersCanEnter, token.constData()},
      {"a link to the file", Make::Link, token.constData()},
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(TakeClipboard(QStringLiteral("mine")));
    PrivateFolder folder, elsewhere;
    const QString file = (row.make == Make::Link ? elsewhere.Path() : folder.Path()) + QStringLiteral("/report");
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(contents);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.make == Make::OthersCanRead ? 0644 : 0600), 0);
    QString given = file;
    if (row.make == Make::FolderOthersCanEnter) {
      ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0755), 0);
    }
    if (row.make == Make::Link) {
      given = folder.Path() + QStringLiteral("/link");
      ASSERT_TRUE(QFile::link(file, given));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("CORVANE_KEEPER_TOKEN"));
    if (row.givenToken) environment.insert(QStringLiteral("CORVANE_KEEPER_TOKEN"), QString::fromLatin1(row.givenToken));
    const Ran run = RunProgram(QStringLiteral(CORVANE_EXE), {QString::fromLatin1(kKeepClipboardOption), given}, environment);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.toStdString().find("--keep-clipboard は Corvane が終了時に自分で使うオプションです。"), std::string::npos)
        << run.Err.toStdString();
    // Nothing deleted, nothing taken.
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), contents);
    EXPECT_TRUE(QFileInfo(given).isSymLink() || row.make != Make::Link);
    EXPECT_TRUE(clipboard->ownsClipboard());
  }
}

TEST(ClipboardKeeper, LeavesNothingBehindWhenItCannotStart) {
  QTemporaryDir scripts;
  ASSERT_TRUE(scripts.isValid());
  const QString pidFile = scripts.filePath(QStringLiteral("pid"));
  const auto script = [&scripts](const char* name, const QByteArray& body) {
    const QString path = scripts.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  };
  const struct {
    const char* name;
    QString keeper;
  } rows[] = {
      {"no such program", QStringLiteral("/nonexistent/corvane")},
      {"it ends without taking the clipboard", script("ends", "exit 0\n")},
      // Ended by the program once it has waited long enough.
      {"it never gets ready", script("hangs", "echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 60\n")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool runtimeFolder : {true, false}) {
      SCOPED_TRACE(runtimeFolder ? "in the runtime folder" : "in a folder of its own");
      QFile::remove(pidFile);
      PrivateFolder runtime, temporary;
      const Ran run = HandOver(row.keeper, HandOverEnvironment(runtimeFolder ? runtime.Path() : QString(), temporary.Path()));
      EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
      EXPECT_TRUE(run.Out.isEmpty());
      EXPECT_TRUE(Entries(runtime.Path()).isEmpty()) << Utf8(Entries(runtime.Path()).join(u' '));
      EXPECT_TRUE(Entries(temporary.Path()).isEmpty()) << Utf8(Entries(temporary.Path()).join(u' '));
      QFile pid(pidFile);
      if (pid.open(QIODevice::ReadOnly)) {
        const qint64 hung = pid.readAll().trimmed().toLongLong();
        EXPECT_TRUE(QTest::qWaitFor([hung] { return !Running(hung); }, 5000));
      }
    }
  }
}

// The program that hands over, as the window at its end.
int HandOverAndEnd(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  QGuiApplication::clipboard()->setText(arguments[3]);
  const std::optional<qint64> keeper = StartClipboardKeeper(arguments[3], arguments[2]);
  if (!keeper) return 1;
  std::printf("%lld\n", static_cast<long long>(*keeper));
  return 0;
}

// An X server of the test's own, on a display it picks itself; ended with
// the test.
qint64 StartServer() {
  int ready[2];
  if (::pipe(ready) != 0) return 0;
  const pid_t server = ::fork();
  if (server == 0) {
    ::close(ready[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(ready[1]);
    ::execl(XVFB_EXE, XVFB_EXE, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string display;
  char c = 0;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(ready[0]);
  if (server < 0 || display.empty()) return 0;
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  return server;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], corvane::kHandOverOption) == 0) return corvane::HandOverAndEnd(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const qint64 server = corvane::StartServer();
  if (server == 0) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 1;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  ::kill(static_cast<pid_t>(server), SIGTERM);
  ::waitpid(static_cast<pid_t>(server), nullptr, 0);
  return result;
}
