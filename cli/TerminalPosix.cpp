#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/Terminal.h"
#include "report/ReportFile.h"

namespace tovrenic {
namespace {

int Descriptor(Stream stream) {
  return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

std::optional<std::string> NonEmptyVariable(const char* name) {
  const char* const value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string LocaleCharset() {
  return nl_langinfo(CODESET);
}

bool IsTerminal(Stream stream) {
  return ::isatty(Descriptor(stream)) == 1;
}

bool WriteAll(Stream stream, std::string_view bytes) {
  return WriteToDescriptor(Descriptor(stream), bytes);
}

std::string LastSystemError() {
  return std::strerror(errno);
}

FileRead ReadFileBounded(const std::string& path, std::size_t limit) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, false, errno == ENOENT, std::strerror(errno)};
  FileRead read;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read.reason = std::strerror(errno);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      read.tooLarge = true;
      break;
    }
  }
  if (!standardInput) ::close(fd);
  if (read.reason.empty() && !read.tooLarge) read.bytes = std::move(bytes);
  return read;
}

std::optional<std::string> ConfigHome() {
  if (std::optional<std::string> config = NonEmptyVariable("XDG_CONFIG_HOME")) return config;
  if (std::optional<std::string> home = NonEmptyVariable("HOME")) return *home + "/.config";
  return std::nullopt;
}

bool ReadableByOthers(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace tovrenic
