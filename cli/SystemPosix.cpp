#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/LocalTime.h"
#include "cli/System.h"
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

FileReader::FileReader(const std::string& path) : standardInput_(path == "-") {
  descriptor_ = standardInput_ ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) {
    missing_ = errno == ENOENT;
    reason_ = std::strerror(errno);
  }
}

FileReader::~FileReader() {
  if (descriptor_ >= 0 && !standardInput_) ::close(descriptor_);
}

long FileReader::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptor_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reason_ = std::strerror(errno);
    return static_cast<long>(n);
  }
}

std::optional<std::string> XdgBaseFolder(const char* variable, const char* underHome) {
  if (std::optional<std::string> folder = NonEmptyVariable(variable)) return folder;
  std::optional<std::string> home = NonEmptyVariable("HOME");
  if (home) *home += std::string("/") + underHome;
  return home;
}

std::optional<std::string> DefaultConfigPath() {
  const std::optional<std::string> folder = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
  if (!folder) return std::nullopt;
  return *folder + "/tovrenic/briefing.conf";
}

std::optional<std::string> ConfigFolder() {
  std::optional<std::string> path = DefaultConfigPath();
  if (path) path->erase(path->rfind('/') + 1);
  return path;
}

const SystemWords& WordsOfSystem() {
  static const SystemWords words{
      "$XDG_CONFIG_HOME/tovrenic/briefing.conf (by default ~/.config/tovrenic/briefing.conf)",
      "the locale's encoding (UTF-8 in the C locale, as cron often runs jobs)",
      "A file that holds post or secret should be readable by you alone: "
      "chmod\u00A0600\u00A0FILE.",
      "the systemd user timer",
      "$XDG_STATE_HOME/tovrenic (by default ~/.local/state/tovrenic)",
      "  tovrenic-briefing --schedule 06:30\n"
      "      The briefing posted to the groups of the configuration file every morning\n"
      "      at 06:30 by the systemd user timer (a drop-in for its time, then\n"
      "      systemctl --user enable --now tovrenic-briefing.timer); --schedule off\n"
      "      takes it away.\n"
      "  30 6 * * 1-5 tovrenic-briefing --town 北京 --message-file $HOME/message.txt"
      " --output $HOME/briefing.txt 2>>$HOME/briefing.log\n"
      "      A crontab line: the briefing ready at 6:30 from Monday to Friday.\n"};
  return words;
}

bool ReadableByOthers(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

namespace {

std::string IdentityOf(const struct stat& status) {
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

}  // namespace

std::optional<std::string> FileIdentity(const std::string& path) {
  std::string at = path;
  // As many links as the system itself follows: a link to a file not there yet names where the
  // write would land.
  for (int links = 0; links <= 40; ++links) {
    struct stat status {};
    if (::stat(at.c_str(), &status) == 0) return IdentityOf(status);
    if (::lstat(at.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(at.c_str(), target.data(), target.size() - 1);
      if (n <= 0) return std::nullopt;
      target.resize(static_cast<std::size_t>(n));
      const std::size_t slash = at.rfind('/');
      at = target.front() == '/' || slash == std::string::npos ? target
                                                               : at.substr(0, slash + 1) + target;
      continue;
    }
    const std::size_t slash = at.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : at.substr(0, slash);
    if (::stat(folder.c_str(), &status) != 0) return std::nullopt;
    return IdentityOf(status) + "/" + at.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  return std::nullopt;
}

LocalMoment LocalTimeOf(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     local.tm_wday};
}

}  // namespace tovrenic
