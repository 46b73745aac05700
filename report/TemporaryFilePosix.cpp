// Temporary files beside the file being replaced, and their removal when the process is told to
// end or was killed earlier, on Linux and other POSIX systems.

#include "report/TemporaryFilePosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "report/RegisteredTemporary.h"
#include "report/ReportFile.h"

namespace tovrenic {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The temporary file under way, for the signal handler.
RegisteredTemporary<char, PATH_MAX, ::unlink> registeredTemporary;

extern "C" void RemoveAndEnd(int signal) {
  const int saved = errno;
  registeredTemporary.Remove();
  errno = saved;
  // The handler was reset to the default on entry: once this returns, the signal ends the
  // process as it would have without us.
  ::raise(signal);
}

// Keeps the termination signals away from this thread while it lives, so that a file is never
// created without being registered, nor registered half-way.
class TerminationDeferred {
 public:
  TerminationDeferred() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kTerminationSignals) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, &previous_);
  }
  ~TerminationDeferred() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationDeferred(const TerminationDeferred&) = delete;
  TerminationDeferred& operator=(const TerminationDeferred&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

TemporaryFile::TemporaryFile(const std::string& folder)
    : path_(folder + "/" + kTemporaryPrefix + "XXXXXX") {
  TerminationDeferred deferred;
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  registered_ = registeredTemporary.Register(path_);
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (path_.empty() || error_ != 0) return;
  TerminationDeferred deferred;
  ::unlink(path_.c_str());
  if (registered_) registeredTemporary.Forget();
}

int TemporaryFile::Close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

int TemporaryFile::RenameTo(const std::string& path) {
  TerminationDeferred deferred;
  if (::rename(path_.c_str(), path.c_str()) != 0) return errno;
  // A signal between the rename and this finds no file of that name: nothing is removed.
  if (registered_) registeredTemporary.Forget();
  path_.clear();
  return 0;
}

void RemoveStaleTemporaries(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()),
                                                ::closedir);
  if (!dir) return;
  const std::size_t prefixLength = std::strlen(kTemporaryPrefix);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir.get())) {
    if (std::strncmp(entry->d_name, kTemporaryPrefix, prefixLength) != 0) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || now - info.st_mtime < kStaleTemporaryAge.count()) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

void RemoveTemporaryFileOnTermination() {
  for (int signal : kTerminationSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction removing {};
    removing.sa_handler = RemoveAndEnd;
    removing.sa_flags = SA_RESETHAND;
    sigemptyset(&removing.sa_mask);
    ::sigaction(signal, &removing, nullptr);
  }
}

}  // namespace tovrenic
