#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/Terminal.h"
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

FileRead ReadFileBounded(const std::string& path, std::size_t limit) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? _fileno(stdin) : _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return {std::nullopt, false, errno == ENOENT, std::strerror(errno)};
  if (standardInput) _setmode(fd, _O_BINARY);
  FileRead read;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const int n = _read(fd, buffer, sizeof buffer);
    if (n < 0) read.reason = std::strerror(errno);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      read.tooLarge = true;
      break;
    }
  }
  if (!standardInput) _close(fd);
  if (read.reason.empty() && !read.tooLarge) read.bytes = std::move(bytes);
  return read;
}

std::optional<std::string> ConfigHome() {
  const char* const appData = std::getenv("APPDATA");
  if (appData == nullptr || *appData == '\0') return std::nullopt;
  return std::string(appData);
}

bool ReadableByOthers(const std::string&) {
  return false;
}

}  // namespace tovrenic
