// Replacing the report file on Linux and other POSIX systems.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/statfs.h>
#endif

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "report/ReportFile.h"
#include "report/TemporaryFilePosix.h"

namespace tovrenic {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

WriteFailure FailureOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return WriteFailure::PermissionDenied;
    case EROFS:
      return WriteFailure::ReadOnlyFileSystem;
    case ENOSPC:
    case EDQUOT:
      return WriteFailure::NoSpace;
    case EISDIR:
      return WriteFailure::IsDirectory;
    case ENOENT:
    case ENOTDIR:
      return WriteFailure::NoSuchFolder;
    default:
      return WriteFailure::Other;
  }
}

WriteOutcome Failed(int error, std::optional<WriteFailure> failure = std::nullopt) {
  return {false, failure.value_or(FailureOf(error)), error, std::strerror(error)};
}

const WriteOutcome kWritten{true, WriteFailure::None, 0, {}};

// The folder part of a path ("." for a bare name, "" for the root folder, so that appending
// "/name" gives the path back).
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Where a write to a path lands.
struct Destination {
  std::string path;  // the file itself, every symbolic link on the way followed
  bool exists = false;
  struct stat info {};  // the file's, when it exists
  // Reached through a link that /proc provides (/dev/stdout, /dev/fd/1, /proc/self/fd/1): it
  // stands for a file a process has open, which may have no name (a pipe) or another one.
  bool openFile = false;
  int descriptor = -1;  // when that process is this one, the descriptor
  int error = 0;
};

// Elsewhere /dev/fd/N are devices of their own, written into like any other.
bool ProvidedByProc([[maybe_unused]] const std::string& link) {
#ifdef __linux__
  struct statfs system {};
  return ::statfs(Folder(link).c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
#else
  return false;
#endif
}

// The descriptor that a link of this process's /proc/<pid>/fd stands for, or -1.
int OwnDescriptor(const std::string& link) {
  char folder[PATH_MAX];
  if (::realpath(Folder(link).c_str(), folder) == nullptr) return -1;
  if (std::string(folder) != "/proc/" + std::to_string(::getpid()) + "/fd") return -1;
  const std::string name = link.substr(link.rfind('/') + 1);
  if (name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(name);
}

// Where a link points, as a path from where the link is; errno tells why when there is none.
std::optional<std::string> LinkTarget(const std::string& link, const struct stat& info) {
  std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n < 0) return std::nullopt;
  if (n == 0 || static_cast<std::size_t>(n) >= target.size()) {
    errno = n == 0 ? ENOENT : ENAMETOOLONG;  // an empty link, or one changed meanwhile
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(n));
  return target.front() == '/' ? target : Folder(link) + "/" + target;
}

Destination Resolve(const std::string& path) {
  Destination to{.path = path};
  for (int links = 0;; ++links) {
    if (::lstat(to.path.c_str(), &to.info) != 0) {
      if (errno != ENOENT) to.error = errno;  // a missing file is created
      return to;
    }
    if (!S_ISLNK(to.info.st_mode)) break;
    if (links == kMaxLinks) {
      to.error = ELOOP;
      return to;
    }
    if (ProvidedByProc(to.path)) {
      to.openFile = true;
      to.descriptor = OwnDescriptor(to.path);
      if (::stat(to.path.c_str(), &to.info) != 0) to.error = errno;
      break;
    }
    const std::optional<std::string> target = LinkTarget(to.path, to.info);
    if (!target) {
      to.error = errno;
      return to;
    }
    to.path = *target;
  }
  to.exists = to.error == 0;
  return to;
}

// Writes into what is there, without a temporary file: a device, a pipe, a terminal.
WriteOutcome WriteInto(const std::string& path, const std::string& bytes, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  if (fd < 0) return Failed(errno);
  int error = WriteToDescriptor(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error == 0 ? kWritten : Failed(error);
}

// The replacement takes the owner, group and mode of the file it replaces. Setting the owner
// needs root; a user may still set a group of theirs. Where neither is allowed, the file
// becomes the writer's, as any new file does. The mode comes after the owner, since changing
// the owner clears the set-user-ID and set-group-ID bits.
int TakeOwnerAndMode(int fd, const Destination& to) {
  mode_t mode = 0;
  if (to.exists) {
    if (::fchown(fd, to.info.st_uid, to.info.st_gid) != 0) {
      [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), to.info.st_gid);
    }
    mode = to.info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

WriteOutcome Replace(const Destination& to, const std::string& bytes) {
  const std::string folder = Folder(to.path);
  RemoveStaleTemporaries(folder);
  TemporaryFile temporary(folder);
  if (temporary.fd() < 0) return Failed(temporary.error());

  errno = 0;
  int error = TakeOwnerAndMode(temporary.fd(), to);
  if (error == 0 && (!WriteToDescriptor(temporary.fd(), bytes) || ::fsync(temporary.fd()) != 0)) {
    error = errno != 0 ? errno : EIO;
  }
  if (const int closed = temporary.Close(); error == 0) error = closed;
  if (error == 0) error = temporary.RenameTo(to.path);
  return error == 0 ? kWritten : Failed(error);
}

}  // namespace

bool WriteToDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

WriteOutcome WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const Destination to = Resolve(path);
  if (to.error != 0) return Failed(to.error);
  if (to.exists && S_ISDIR(to.info.st_mode)) return Failed(EISDIR);
  // A descriptor of this process is written to as it is, as a shell writes to "/dev/stdout":
  // opening the link again would need rights on the pipe or file behind it, which another user
  // may own, and would start a file at its beginning. Another process's open file is opened
  // and appended to, keeping what was written to it before.
  if (to.descriptor >= 0) {
    return WriteToDescriptor(to.descriptor, bytes) ? kWritten : Failed(errno);
  }
  if (to.openFile) return WriteInto(path, bytes, S_ISREG(to.info.st_mode) ? O_APPEND : 0);
  if (to.exists && !S_ISREG(to.info.st_mode)) return WriteInto(to.path, bytes, 0);
  if (to.exists) {
    if ((to.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return Failed(EACCES, WriteFailure::ReadOnlyFile);
    }
    if (::access(to.path.c_str(), W_OK) != 0) return Failed(errno);
  }
  return Replace(to, bytes);
}

}  // namespace tovrenic
