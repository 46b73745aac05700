#pragma once

// The temporary file a write has under way, for the handler that runs when the process is told
// to end (a signal handler on POSIX, the console's control handler on Windows). Process-wide on
// purpose: such a handler reaches nothing else. The name is kept in a fixed buffer, so that the
// handler reads no memory that could be freed meanwhile, and the buffer changes only while the
// handler is shown no file. Internal to the report library.

#include <atomic>
#include <cstddef>
#include <string>

namespace tovrenic {

template <typename Char, std::size_t Size, auto RemoveFile>
class RegisteredTemporary {
 public:
  // One temporary file at a time is registered; a second write at the same time goes without
  // (its leftover, if any, is removed as stale later).
  bool Register(const std::basic_string<Char>& path) {
    bool free = false;
    if (path.size() >= Size || !claimed_.compare_exchange_strong(free, true)) return false;
    path.copy(path_, path.size());
    path_[path.size()] = Char();
    shown_.store(true);
    return true;
  }

  void Forget() {
    shown_.store(false);
    claimed_.store(false);
  }

  // From the handler: no more than a load and the system's removal of the file.
  void Remove() const {
    if (shown_.load()) RemoveFile(path_);
  }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  Char path_[Size] = {};
  std::atomic<bool> claimed_{false};
  std::atomic<bool> shown_{false};
};

}  // namespace tovrenic
