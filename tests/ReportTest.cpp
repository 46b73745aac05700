#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "report/TemporaryFilePosix.h"

namespace tovrenic {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteRaw(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tovrenic-report-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = ReportFilePath(dir_.string());
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Nothing but wx.txt may be left in the folder: no temporary file survives.
  void ExpectOnlyReportFile() {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_EQ(entry.path().filename(), "wx.txt");
    }
  }
  // The names in the folder and its subfolders that are temporary files of ours.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with(kTemporaryPrefix)) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }

  fs::path dir_;
  std::string path_;
};

TEST(ReportFilePath, TheRunDirectoryAndWxTxt) {
  EXPECT_EQ(ReportFilePath(""), "/wx.txt");
  EXPECT_EQ(ReportFilePath("/opt/tovrenic"), "/opt/tovrenic/wx.txt");
}

TEST_F(ReportFile, CreatesAndCutsALongerFileToExactlyTheNewBytes) {
  ASSERT_TRUE(WriteFileReplacing(path_, "first report, rather long").written);
  EXPECT_EQ(ReadFile(path_), "first report, rather long");
  const WriteOutcome outcome = WriteFileReplacing(path_, "short");
  EXPECT_TRUE(outcome.written);
  EXPECT_TRUE(outcome.reason.empty());
  EXPECT_EQ(ReadFile(path_), "short");
  ASSERT_TRUE(WriteFileReplacing(path_, "").written);
  EXPECT_EQ(fs::file_size(path_), 0u);
  ExpectOnlyReportFile();
}

TEST_F(ReportFile, NewFileGetsTheUsualModeAndAReplacedOneKeepsItsOwn) {
  mode_t mask = ::umask(022);
  ASSERT_TRUE(WriteFileReplacing(path_, "x").written);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  ASSERT_EQ(::chmod(path_.c_str(), 0620), 0);
  ASSERT_TRUE(WriteFileReplacing(path_, "y").written);
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0620u);
}

// Each of these leaves what was there untouched and says why, for root too.
TEST_F(ReportFile, FailuresLeaveThePreviousContentWhole) {
  WriteRaw(path_, "old report");
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  WriteOutcome outcome = WriteFileReplacing(path_, "new report");
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(ReadFile(path_), "old report");
  ExpectOnlyReportFile();

  fs::remove(path_);
  fs::create_directory(path_);
  outcome = WriteFileReplacing(path_, "new report");
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_TRUE(fs::is_directory(path_));

  outcome = WriteFileReplacing((dir_ / "missing" / "wx.txt").string(), "new report");
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.reason.empty());
}

TEST_F(ReportFile, FullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  if (::mount("tovrenic-test", dir_.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  struct Unmount {
    const char* at;
    ~Unmount() { ::umount2(at, MNT_DETACH); }
  } unmount{dir_.c_str()};
  WriteRaw(path_, "old report");
  const WriteOutcome outcome = WriteFileReplacing(path_, std::string(64 * 1024, 'x'));
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(ReadFile(path_), "old report");
  ExpectOnlyReportFile();
}

// ---- Links, files that are not regular files, owners --------------------------------------

void ClearFolder(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

struct LinkCase {
  const char* name;
  std::function<void(const fs::path& dir)> setUp;  // makes dir/wx.txt a link
  const char* target;                              // in dir: the file that takes the report
  mode_t mode;                                     // the target's mode afterwards
};

// A link named wx.txt (or given as --output) stays a link; the file it points to takes the
// report and keeps its mode, or is created when it does not exist yet.
TEST_F(ReportFile, ALinkStaysALinkAndWhatItPointsToIsReplaced) {
  const auto file = [](const fs::path& path, mode_t mode) {
    WriteRaw(path, "old report");
    ::chmod(path.c_str(), mode);
  };
  const LinkCase cases[] = {
      {"link to a file beside it",
       [&](const fs::path& d) {
         file(d / "real.txt", 0640);
         fs::create_symlink("real.txt", d / "wx.txt");
       },
       "real.txt", 0640},
      {"absolute link into a subfolder",
       [&](const fs::path& d) {
         fs::create_directory(d / "sub");
         file(d / "sub" / "real.txt", 0600);
         fs::create_symlink(d / "sub" / "real.txt", d / "wx.txt");
       },
       "sub/real.txt", 0600},
      {"link to a link",
       [&](const fs::path& d) {
         fs::create_directory(d / "sub");
         file(d / "sub" / "real.txt", 0604);
         fs::create_symlink("real.txt", d / "sub" / "link");
         fs::create_symlink("sub/link", d / "wx.txt");
       },
       "sub/real.txt", 0604},
      {"dangling link", [](const fs::path& d) { fs::create_symlink("new.txt", d / "wx.txt"); },
       "new.txt", 0644},
      {"dangling link into a subfolder",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         fs::create_symlink("sub/new.txt", d / "wx.txt");
       },
       "sub/new.txt", 0644},
  };
  const mode_t mask = ::umask(022);
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFolder(dir_);
    c.setUp(dir_);
    const fs::path link = dir_ / "wx.txt";
    const fs::path pointsTo = fs::read_symlink(link);
    const WriteOutcome outcome = WriteFileReplacing(path_, "report");
    EXPECT_TRUE(outcome.written) << outcome.reason;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    EXPECT_EQ(ReadFile(dir_ / c.target), "report");
    EXPECT_TRUE(S_ISREG(ModeOf(dir_ / c.target)));
    EXPECT_EQ(ModeOf(dir_ / c.target) & 07777, c.mode);
    EXPECT_TRUE(Temporaries().empty());
  }
  ::umask(mask);

  // A link into a folder that does not exist, and a link to itself, change nothing.
  for (const char* pointsTo : {"missing/new.txt", "wx.txt"}) {
    SCOPED_TRACE(pointsTo);
    ClearFolder(dir_);
    fs::create_symlink(pointsTo, dir_ / "wx.txt");
    const WriteOutcome outcome = WriteFileReplacing(path_, "report");
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_EQ(fs::read_symlink(dir_ / "wx.txt"), pointsTo);
    EXPECT_TRUE(Temporaries().empty());
  }
}

// What can be read from fd once something arrives (within a generous bound), without blocking.
std::string ReadAvailable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 10000) != 1) return {};
  std::string bytes(4096, '\0');
  const ssize_t n = ::read(fd, bytes.data(), bytes.size());
  bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(0, n)));
  return bytes;
}

std::string ReadAll(int fd) {
  std::string all;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    all.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return all;
}

// A named pipe, a terminal and the open files behind /dev/fd and /proc/self/fd are written
// into: no temporary file beside them, nothing renamed over them.
TEST_F(ReportFile, WhatIsNotARegularFileIsWrittenIntoDirectly) {
  // The reading end is open before the write, so that the writer does not wait for a reader,
  // and a writer that misses the pipe leaves nothing in it rather than the test hanging.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  const int pipeEnd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipeEnd, 0);
  EXPECT_TRUE(WriteFileReplacing(path_, "through the named pipe").written);
  EXPECT_EQ(ReadAvailable(pipeEnd), "through the named pipe");
  ::close(pipeEnd);
  EXPECT_TRUE(S_ISFIFO(ModeOf(path_)));
  ExpectOnlyReportFile();

  // The terminal of a user, in a folder where nobody may create files.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  EXPECT_TRUE(WriteFileReplacing(::ptsname(terminal), "on the terminal").written);
  EXPECT_EQ(ReadAvailable(terminal), "on the terminal");
  ::close(terminal);

  for (const std::string folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!fs::exists(folder)) continue;
    SCOPED_TRACE(folder);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    auto fromEnd = std::async(std::launch::async, ReadAll, ends[0]);
    EXPECT_TRUE(WriteFileReplacing(folder + std::to_string(ends[1]), "to the pipe").written);
    ::close(ends[1]);
    EXPECT_EQ(fromEnd.get(), "to the pipe");
  }

  // A regular file open for writing, as the shell opens it for "> file" and ">> file", gets the
  // report after what was written to it before, and stays the same file.
  for (const int mode : {O_TRUNC, O_APPEND}) {
    const fs::path out = dir_ / "out.txt";
    fs::remove(out);
    const int open = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0600);
    ASSERT_GE(open, 0);
    ASSERT_EQ(::write(open, "before\n", 7), 7);
    struct stat before {};
    ::fstat(open, &before);
    EXPECT_TRUE(WriteFileReplacing("/dev/fd/" + std::to_string(open), "report").written);
    ::close(open);
    struct stat after {};
    ::stat(out.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(out), "before\nreport");
  }
}

// A user's /dev/stdout may be a pipe that root made (sudo -u, a root cron job piping a user's
// command): the user cannot open it again, but may write to the descriptor it was given.
TEST_F(ReportFile, AnotherUsersPipeOnStandardOutputIsWrittenTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can hand its pipe to another user";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ends[0]);
    if (::dup2(ends[1], STDOUT_FILENO) < 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(2);
    }
    ::_exit(WriteFileReplacing("/dev/stdout", "as nobody").written ? 0 : 1);
  }
  ::close(ends[1]);
  EXPECT_EQ(ReadAll(ends[0]), "as nobody");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// In a mount namespace of its own, where /dev/null is a mount point: a writer that tried to
// replace it could not, and the real device stays safe whatever the writer does.
int WriteToDevNullInPrivateNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) return 77;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("/dev/null", "/dev/null", nullptr, MS_BIND, nullptr) != 0) {
    return 2;
  }
  if (!WriteFileReplacing("/dev/null", "discarded").written) return 3;
  struct stat info {};
  if (::lstat("/dev/null", &info) != 0 || !S_ISCHR(info.st_mode) ||
      info.st_rdev != ::makedev(1, 3)) {
    return 4;
  }
  for (const auto& entry : fs::directory_iterator("/dev")) {
    if (entry.path().filename().string().starts_with(kTemporaryPrefix)) return 5;
  }
  return 0;
}

TEST(ReportFileDevice, DevNullIsWrittenIntoAndStaysTheDevice) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(WriteToDevNullInPrivateNamespace());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "a private mount namespace needs root";
  // 2: no namespace set up; 3: not written; 4: no longer the device; 5: a temporary file left.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A root cron job or sudo rewriting a user's report leaves it the user's.
TEST_F(ReportFile, RootRewritingAnotherUsersFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const uid_t nobody = 65534;
  const gid_t nogroup = 65534;
  WriteRaw(path_, "the user's report");
  ASSERT_EQ(::chown(path_.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0664), 0);
  ASSERT_TRUE(WriteFileReplacing(path_, "root's report").written);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody);
  EXPECT_EQ(info.st_gid, nogroup);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(ReadFile(path_), "root's report");
}

// A folder nobody may write to keeps the old file; root is stopped only by a read-only mount.
TEST_F(ReportFile, AReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::mount("tovrenic-test", dir_.c_str(), "tmpfs", 0, "size=64k"), 0);
    WriteRaw(path_, "old report");
    ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    WriteRaw(path_, "old report");
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  }
  const WriteOutcome outcome = WriteFileReplacing(path_, "new report");
  const std::string left = ReadFile(path_);
  const bool temporaryLeft = !Temporaries().empty();
  if (::geteuid() == 0) ::umount2(dir_.c_str(), MNT_DETACH);
  EXPECT_FALSE(outcome.written);
  EXPECT_TRUE(outcome.failure == WriteFailure::ReadOnlyFileSystem ||
              outcome.failure == WriteFailure::PermissionDenied);
  EXPECT_EQ(left, "old report");
  EXPECT_FALSE(temporaryLeft);
}

// ---- Temporary files --------------------------------------------------------------------

// What a killed write left behind is removed by the next write once it is an hour old; what
// is younger may belong to a write under way, and other files are none of ours.
TEST_F(ReportFile, LeftoversOfKilledWritesAreRemovedOnceAnHourOld) {
  const auto make = [this](const std::string& name, std::chrono::minutes age, bool folder) {
    const fs::path path = dir_ / name;
    folder ? static_cast<void>(fs::create_directory(path)) : WriteRaw(path, "partial");
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  };
  using std::chrono::minutes;
  const std::string prefix = kTemporaryPrefix;
  const fs::path stale = make(prefix + "a1b2c3", minutes(61), false);
  const fs::path fresh = make(prefix + "d4e5f6", minutes(50), false);
  const fs::path other = make("wx.txt.a1b2c3", minutes(600), false);
  const fs::path folder = make(prefix + "folder", minutes(600), true);
  ASSERT_TRUE(WriteFileReplacing(path_, "report").written);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(folder));
}

// Told to end in the middle of a write (the CLI's SIGTERM from a scheduler, Ctrl+C), the writer
// removes its temporary file, recognisable by its name, and the process ends by that signal;
// the old report is whole. The child stops with its temporary file made and half written and
// says so, so the signal always finds the write under way.
TEST_F(ReportFile, TerminationDuringAWriteRemovesTheTemporaryFile) {
  const auto besidesReport = [this] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "wx.txt") names.push_back(entry.path().filename());
    }
    return names;
  };
  WriteRaw(path_, "old report");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    RemoveTemporaryFileOnTermination();
    TemporaryFile temporary(dir_.string());
    const char underWay =
        temporary.fd() >= 0 && WriteToDescriptor(temporary.fd(), "half a rep") ? 'y' : 'n';
    if (::write(ready[1], &underWay, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char underWay = 0;
  const bool told = ::read(ready[0], &underWay, 1) == 1;
  ::close(ready[0]);
  const std::vector<std::string> temporaries = besidesReport();
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);

  ASSERT_TRUE(told && underWay == 'y');
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_TRUE(temporaries[0].starts_with(kTemporaryPrefix)) << temporaries[0];
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(besidesReport(), std::vector<std::string>());
  EXPECT_EQ(ReadFile(path_), "old report");
}

// ---- The documents folder ---------------------------------------------------------------

std::string OutputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

struct DocumentsCase {
  const char* name;
  const char* userDirs;  // null: no such file
  const char* expected;  // relative to the home; "" for the home itself
  // xdg-user-dir prints a folder that does not exist all the same; the report cannot go there.
  bool asXdgUserDir = true;
};

// The folder user-dirs.dirs names, as xdg-user-dir reads it; the home when it names none or
// one that does not exist. Where xdg-user-dir is installed, it must agree.
TEST_F(ReportFile, TheDocumentsFolderIsTheOneUserDirsNames) {
  const DocumentsCase cases[] = {
      {"no user-dirs.dirs", nullptr, ""},
      {"the usual", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "Documents"},
      {"among others, indented, Chinese",
       "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
       "文档"},
      {"braces and a trailing slash", "XDG_DOCUMENTS_DIR=\"${HOME}/Documents/\"\n", "Documents"},
      {"escaped characters", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\$1\"\n",
       "My \"Docs\" $1"},
      {"the home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},
      {"the last one counts",
       "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "文档"},
      {"commented out", "#XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
      {"a folder that does not exist", "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", "", false},
  };
  const fs::path home = dir_ / "home";
  const fs::path config = dir_ / "config";
  const bool haveXdgUserDir = ::access("/usr/bin/xdg-user-dir", X_OK) == 0;
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const DocumentsCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home);
    fs::remove_all(config);
    for (const char* folder : {"Documents", "文档", "Desktop", "My \"Docs\" $1"}) {
      fs::create_directories(home / folder);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    if (c.userDirs) {
      fs::create_directories(home / ".config");
      WriteRaw(home / ".config" / "user-dirs.dirs", c.userDirs);
    }
    const std::string expected = *c.expected ? (home / c.expected).string() : home.string();
    EXPECT_EQ(DocumentsFolder(), expected);
    if (haveXdgUserDir && c.asXdgUserDir) {
      EXPECT_EQ(fs::path(OutputOf("xdg-user-dir DOCUMENTS") + "/").lexically_normal(),
                fs::path(expected + "/").lexically_normal());
    }

    // The same file where XDG_CONFIG_HOME says, and none in the home.
    if (c.userDirs) {
      fs::create_directories(config);
      fs::rename(home / ".config" / "user-dirs.dirs", config / "user-dirs.dirs");
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      EXPECT_EQ(DocumentsFolder(), expected);
    }
  }
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tovrenic
