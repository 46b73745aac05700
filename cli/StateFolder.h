#pragma once

// Where tovrenic-briefing keeps what it must remember between runs (the ledger of what went out),
// and the lock that keeps two runs of one configuration from posting at once. Written once per
// system: StateFolderPosix.cpp, StateFolderWindows.cpp.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tovrenic {

// $XDG_STATE_HOME/tovrenic, else ~/.local/state/tovrenic; on Windows %LOCALAPPDATA%\tovrenic.
// Nothing when the environment names no such folder.
std::optional<std::string> DefaultStateFolder();

// Makes the folder, and those above it that are missing, for the user alone where the system
// keeps such rights. The system's reason when it could not.
std::optional<std::string> MakeFolders(const std::string& path);

// The path from the root, links followed where it exists.
std::string AbsolutePath(const std::string& path);

// A file's name joined to a folder with the system's separator.
std::string InFolder(const std::string& folder, const std::string& name);

// An exclusive lock on a file that exists only to be locked: held while this lives, and given
// back by the system when the process ends, however it ends.
// The reason FileLock::Acquire gives when another holder kept the lock past the deadline.
inline constexpr char kLockStillHeld[] = "another run still holds it";

class FileLock {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the lock, waiting for another holder until the deadline (for ever without one); nothing
  // when it could not, the reason (the system's, or that another run still held it) in reason.
  static std::unique_ptr<FileLock> Acquire(const std::string& path,
                                           std::optional<Clock::time_point> deadline,
                                           std::string& reason);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

}  // namespace tovrenic
