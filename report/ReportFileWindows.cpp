// Replacing the report file on Windows.

#include <io.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

#include "report/RegisteredTemporary.h"
#include "report/ReportFile.h"
#include "report/WidePaths.h"  // windows.h

namespace tovrenic {
namespace {

WriteFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return WriteFailure::PermissionDenied;
    case ERROR_WRITE_PROTECT:
      return WriteFailure::ReadOnlyFileSystem;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return WriteFailure::NoSpace;
    case ERROR_PATH_NOT_FOUND:
      return WriteFailure::NoSuchFolder;
    default:
      return WriteFailure::Other;
  }
}

// The system's own words for an error go along, in the ANSI code page.
WriteOutcome Failed(DWORD error, std::optional<WriteFailure> failure = std::nullopt) {
  char* message = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string reason = length > 0 ? std::string(message, length) : "error " + std::to_string(error);
  LocalFree(message);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return {false, failure.value_or(FailureOf(error)), static_cast<int>(error), reason};
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Leftovers of killed writes: files named with the prefix, not written to for an hour.
void RemoveStaleTemporaries(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\" + Wide(kTemporaryPrefix) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  const unsigned long long age = kStaleTemporaryAge.count() * 10'000'000ULL;  // 100 ns ticks
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (ticks(now) - ticks(found.ftLastWriteTime) < age) continue;
    DeleteFileW((folder + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The temporary file under way, for the console's control handler, which runs on a thread of
// its own.
RegisteredTemporary<wchar_t, MAX_PATH * 4, DeleteFileW> registeredTemporary;

BOOL WINAPI RemoveOnControl(DWORD) {
  registeredTemporary.Remove();
  return FALSE;  // the next handler, in the end the default one, ends the process
}

}  // namespace

void RemoveTemporaryFileOnTermination() {
  SetConsoleCtrlHandler(RemoveOnControl, TRUE);
}

// As on POSIX: the bytes go to a temporary file in the same folder, which then replaces the
// report file in one step, so a failure midway leaves the previous file as it was.
bool WriteToDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int n = _write(fd, bytes.data(), chunk);
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

WriteOutcome WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const std::wstring target = Wide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Failed(ERROR_ACCESS_DENIED, WriteFailure::IsDirectory);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Failed(ERROR_ACCESS_DENIED, WriteFailure::ReadOnlyFile);
  }

  const std::wstring folder = FolderOf(target);
  RemoveStaleTemporaries(folder);
  static std::atomic<unsigned> counter{0};
  const std::wstring temporary = folder + L"\\" + Wide(kTemporaryPrefix) +
                                 std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(counter++);
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  const bool isRegistered = registeredTemporary.Register(temporary);

  DWORD error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) error = GetLastError();
    done += written;
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) DeleteFileW(temporary.c_str());
  if (isRegistered) registeredTemporary.Forget();
  if (error != 0) return Failed(error);
  return {true, WriteFailure::None, 0, {}};
}

}  // namespace tovrenic
