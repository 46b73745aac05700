#include <windows.h>

#include <cstdlib>

#include "cli/StateFolder.h"

namespace tovrenic {
namespace {

std::string SystemReason(DWORD error) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = size > 0 ? std::string(text, size) : "error " + std::to_string(error);
  LocalFree(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

}  // namespace

std::optional<std::string> DefaultStateFolder() {
  const char* const folder = std::getenv("LOCALAPPDATA");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder) + "\\tovrenic";
}

// %LOCALAPPDATA% is the user's own: a folder made in it is too.
std::optional<std::string> MakeFolders(const std::string& path) {
  for (std::size_t at = path.find_first_of("\\/", 3);; at = path.find_first_of("\\/", at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return SystemReason(GetLastError());
    }
    if (at == std::string::npos) break;
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return SystemReason(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SystemReason(ERROR_DIRECTORY);
  return std::nullopt;
}

std::string AbsolutePath(const std::string& path) {
  char full[MAX_PATH * 4];
  const DWORD size = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return size > 0 && size < sizeof full ? std::string(full, size) : path;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& path,
                                            std::optional<Clock::time_point> deadline,
                                            std::string& reason) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemReason(GetLastError());
    return nullptr;
  }
  for (;;) {
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
      return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<std::intptr_t>(file)));
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      reason = SystemReason(GetLastError());
      break;
    }
    if (deadline && Clock::now() >= *deadline) {
      reason = kLockStillHeld;
      break;
    }
    Sleep(50);
  }
  CloseHandle(file);
  return nullptr;
}

FileLock::~FileLock() {
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace tovrenic
