#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/LocalTime.h"
#include "cli/System.h"
#include "report/ReportFile.h"

namespace tovrenic {
namespace {

int Descriptor(Stream stream) {
  return _fileno(stream == Stream::Output ? stdout : stderr);
}

}  // namespace

// The arguments and files come in the ANSI code page; a console may show another one, but the
// command writes to it what it reads, so the ANSI code page decides.
std::string LocaleCharset() {
  const UINT codePage = GetACP();
  if (codePage == CP_UTF8) return "UTF-8";
  return "windows-" + std::to_string(codePage);
}

bool IsTerminal(Stream stream) {
  return _isatty(Descriptor(stream)) != 0;
}

bool WriteAll(Stream stream, std::string_view bytes) {
  const int fd = Descriptor(stream);
  // Bytes as they are: no CR is added before LF.
  _setmode(fd, _O_BINARY);
  return WriteToDescriptor(fd, bytes);
}

std::string LastSystemError() {
  return std::strerror(errno);
}

FileReader::FileReader(const std::string& path) : standardInput_(path == "-") {
  descriptor_ = standardInput_ ? _fileno(stdin) : _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (descriptor_ < 0) {
    missing_ = errno == ENOENT;
    reason_ = std::strerror(errno);
    return;
  }
  if (standardInput_) _setmode(descriptor_, _O_BINARY);
}

FileReader::~FileReader() {
  if (descriptor_ >= 0 && !standardInput_) _close(descriptor_);
}

long FileReader::Read(char* buffer, std::size_t size) {
  const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  const int n = _read(descriptor_, buffer, chunk);
  if (n < 0) reason_ = std::strerror(errno);
  return n;
}

std::optional<std::string> DefaultConfigPath() {
  const char* const appData = std::getenv("APPDATA");
  if (appData == nullptr || *appData == '\0') return std::nullopt;
  return std::string(appData) + "\\tovrenic\\briefing.conf";
}

std::optional<std::string> ConfigFolder() {
  std::optional<std::string> path = DefaultConfigPath();
  if (path) path->erase(path->rfind('\\') + 1);
  return path;
}

const SystemWords& WordsOfSystem() {
  static const SystemWords words{
      "%APPDATA%\\tovrenic\\briefing.conf",
      "the ANSI code page (936 on a Chinese Windows), and kept whole in UTF-8 for a post",
      "Like the rest of %APPDATA%, it is readable by you alone.",
      "a task of the Task Scheduler",
      "%LOCALAPPDATA%\\tovrenic",
      "  tovrenic-briefing --schedule 06:30\n"
      "      The briefing posted to the groups of the configuration file every morning\n"
      "      at 06:30 by the task \"Tovrenic briefing\" of the Task Scheduler: as soon\n"
      "      as possible after a missed start, on battery too, without a console\n"
      "      window, its output in %LOCALAPPDATA%\\tovrenic\\briefing.log;\n"
      "      --schedule off takes it away.\n"};
  return words;
}

bool ReadableByOthers(const std::string&) {
  return false;
}

namespace {

// The volume and file index of what the path names, links followed.
std::optional<std::string> ExistingIdentity(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         std::to_string(information.nFileIndexHigh) + ":" +
         std::to_string(information.nFileIndexLow);
}

}  // namespace

std::optional<std::string> FileIdentity(const std::string& path) {
  if (std::optional<std::string> identity = ExistingIdentity(path)) return identity;
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::optional<std::string> identity = ExistingIdentity(folder);
  if (!identity) return std::nullopt;
  // File names are the same whatever their case.
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  CharLowerBuffA(name.data(), static_cast<DWORD>(name.size()));
  return *identity + "/" + name;
}

LocalMoment LocalTimeOf(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_s(&local, &seconds);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     local.tm_wday};
}

}  // namespace tovrenic
