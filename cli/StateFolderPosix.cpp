#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "cli/StateFolder.h"
#include "cli/System.h"

namespace tovrenic {
std::optional<std::string> DefaultStateFolder() {
  const std::optional<std::string> folder = XdgBaseFolder("XDG_STATE_HOME", ".local/state");
  if (!folder) return std::nullopt;
  return *folder + "/tovrenic";
}

std::optional<std::string> MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::string(std::strerror(errno));
    }
    if (slash == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) return std::string(std::strerror(ENOTDIR));
  return std::nullopt;
}

std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  if (!path.empty() && path.front() == '/') return path;
  char folder[PATH_MAX];
  if (::getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& path,
                                            std::optional<Clock::time_point> deadline,
                                            std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  // flock belongs to the open file, not the process: two runs, or two threads with a file each,
  // exclude each other, and a killed run's lock goes with its descriptor.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<FileLock>(new FileLock(fd));
    if (errno != EWOULDBLOCK && errno != EINTR) {
      reason = std::strerror(errno);
      break;
    }
    if (deadline && Clock::now() >= *deadline) {
      reason = kLockStillHeld;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::close(fd);
  return nullptr;
}

FileLock::~FileLock() {
  ::close(static_cast<int>(handle_));
}

}  // namespace tovrenic
