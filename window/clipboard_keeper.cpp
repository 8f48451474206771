#include "clipboard_keeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "window_texts.h"

namespace corvane {
namespace {

#ifdef CORVANE_HAVE_XCB
// Whether some program owns the CLIPBOARD_MANAGER selection, as a clipboard
// manager does for as long as it runs.
bool ClipboardManagerRuns() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  constexpr char kName[] = "CLIPBOARD_MANAGER";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(kName), kName), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (owner == nullptr) return false;
  const bool owned = owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}
#endif

#ifdef Q_OS_UNIX
// What the program hands the keeper in its environment: the token its file
// begins with, and the descriptor of the pipe to say "ready" on.
constexpr char kTokenVariable[] = "CORVANE_KEEPER_TOKEN";
constexpr char kReadyVariable[] = "CORVANE_KEEPER_READY_FD";
// The folder of its own the program makes when there is no runtime folder.
constexpr char kFolderPrefix[] = "corvane-";
constexpr char kReady = 'R';

// A folder only the user can enter: the user's, mode 0700 exactly.
bool IsPrivateFolder(const QByteArray& path) {
  struct stat info {};
  return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

bool SameFile(const QByteArray& a, const QByteArray& b) {
  struct stat first {}, second {};
  return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

QByteArray RandomHex(int bytes) {
  QByteArray raw(bytes, '\0');
  for (char& byte : raw) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return raw.toHex();
}

bool WriteAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The file that carries the text over, and the folder made for it (empty
// when the file stands in the runtime folder).
struct HandOver {
  QByteArray File;
  QByteArray OwnFolder;
};

void Remove(const HandOver& handOver) {
  ::unlink(handOver.File.constData());
  if (!handOver.OwnFolder.isEmpty()) ::rmdir(handOver.OwnFolder.constData());
}

// Writes the token, a line end and the text to a new file only the user can
// read, in a folder only the user can enter.
std::optional<HandOver> MakeHandOver(const QByteArray& token, const QByteArray& text) {
  HandOver handOver;
  QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
  if (!folder.startsWith('/') || !IsPrivateFolder(folder)) {
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).absolutePath()) + '/' + kFolderPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;  // made with mode 0700
    folder = handOver.OwnFolder = pattern;
  }
  handOver.File = folder + "/corvane-clipboard-" + RandomHex(16);
  const int fd = ::open(handOver.File.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (!handOver.OwnFolder.isEmpty()) ::rmdir(handOver.OwnFolder.constData());
    return std::nullopt;
  }
  bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, token + '\n' + text);
  if (::close(fd) != 0) written = false;
  if (!written) {
    Remove(handOver);
    return std::nullopt;
  }
  return handOver;
}

// The text of `path` when it is a file the program made for this keeper: a
// plain file of the user's, mode 0600, alone in a private folder's entry,
// beginning with `token`. The file is then deleted, with the folder made
// for it. Anything else is left as it is.
std::optional<QByteArray> TakeHandOver(const QByteArray& path, const QByteArray& token) {
  if (token.size() < 32 || !path.startsWith('/')) return std::nullopt;
  const QByteArray folder = path.left(std::max<qsizetype>(path.lastIndexOf('/'), 1));
  if (!IsPrivateFolder(folder)) return std::nullopt;
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
              (info.st_mode & 07777) == 0600 && info.st_nlink == 1;
  QByteArray bytes;
  if (ours) {
    QFile file;
    ours = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    if (ours) bytes = file.readAll();
  }
  ::close(fd);
  if (!ours || !bytes.startsWith(token + '\n')) return std::nullopt;
  ::unlink(path.constData());
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray folderName = folder.mid(folder.lastIndexOf('/') + 1);
  if (folderName.startsWith(kFolderPrefix) && !(runtime.startsWith('/') && SameFile(folder, runtime))) {
    ::rmdir(folder.constData());
  }
  return bytes.mid(token.size() + 1);
}

// Waits until the keeper writes its ready byte on `fd`, ends without it
// (the pipe closes), or the time is up.
bool WaitForReady(int fd) {
  QEventLoop loop;
  QSocketNotifier notifier(fd, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  timeout.start(kKeeperReadyWaitMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  char byte = 0;
  return ::read(fd, &byte, 1) == 1 && byte == kReady;
}

// Tells the program that started the keeper that it owns the clipboard.
void SayReady() {
  bool valid = false;
  const int fd = qEnvironmentVariableIntValue(kReadyVariable, &valid);
  qunsetenv(kReadyVariable);
  struct stat info {};
  if (!valid || fd <= STDERR_FILENO || ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  (void)WriteAll(fd, QByteArray(1, kReady));
  ::close(fd);
}
#endif

}  // namespace

bool DesktopKeepsClipboard() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
#ifdef CORVANE_HAVE_XCB
  return ClipboardManagerRuns();
#else
  return false;
#endif
}

std::optional<qint64> StartClipboardKeeper(const QString& text, const QString& program) {
#ifdef Q_OS_UNIX
  const QByteArray token = RandomHex(16);
  const std::optional<HandOver> handOver = MakeHandOver(token, text.toUtf8());
  if (!handOver) return std::nullopt;
  // The read end stays here; the write end goes to the keeper alone.
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    Remove(*handOver);
    return std::nullopt;
  }
  (void)::fcntl(ready[0], F_SETFL, O_NONBLOCK);
  (void)::fcntl(ready[1], F_SETFD, 0);
  QProcess keeper;
  keeper.setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
  keeper.setArguments({QString::fromLatin1(kKeepClipboardOption), QFile::decodeName(handOver->File)});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kTokenVariable), QString::fromLatin1(token));
  environment.insert(QString::fromLatin1(kReadyVariable), QString::number(ready[1]));
  keeper.setProcessEnvironment(environment);
  // Nothing of this program's streams or folder stays held by the keeper:
  // `corvane | grep` ends with the window, and the folder can go.
  keeper.setStandardInputFile(QProcess::nullDevice());
  keeper.setStandardOutputFile(QProcess::nullDevice());
  keeper.setStandardErrorFile(QProcess::nullDevice());
  keeper.setWorkingDirectory(QStringLiteral("/"));
  qint64 pid = 0;
  const bool started = keeper.startDetached(&pid);
  ::close(ready[1]);
  const bool isReady = started && WaitForReady(ready[0]);
  ::close(ready[0]);
  if (isReady) return pid;
  if (started && pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
  Remove(*handOver);
  return std::nullopt;
#else
  (void)text;
  (void)program;
  return std::nullopt;
#endif
}

int RunClipboardKeeper(const QString& textFile) {
#ifdef Q_OS_UNIX
  const QByteArray token = qgetenv(kTokenVariable);
  qunsetenv(kTokenVariable);
  const std::optional<QByteArray> text = TakeHandOver(QFile::encodeName(textFile), token);
#else
  (void)textFile;
  const std::optional<QByteArray> text;
#endif
  if (!text) {
    std::fputs(window_texts::kKeeperRefused, stderr);
    std::fputc('\n', stderr);
    return 2;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  QObject::connect(clipboard, &QClipboard::changed, qApp, [clipboard](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
  });
  clipboard->setText(QString::fromUtf8(*text));
  if (!clipboard->ownsClipboard()) return 1;
#ifdef Q_OS_UNIX
  SayReady();
#endif
  return QCoreApplication::exec();
}

}  // namespace corvane
