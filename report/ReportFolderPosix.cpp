// The documents folder and the right to create files, on Linux and other POSIX systems.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "report/ReportFolder.h"

namespace tovrenic {

std::string ReportFilePath(const std::string& folder) {
  return folder + "/wx.txt";
}
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid())) home = user->pw_dir ? user->pw_dir : "";
  }
  return home;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs. The file is meant to be sourced by a shell,
// but its format is fixed: NAME="VALUE" lines, where VALUE is "$HOME/..." or an absolute path,
// with \ escaping the characters a shell gives meaning to inside double quotes.
std::optional<std::string> ConfiguredDocuments(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  std::optional<std::string> found;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = start + kKey.size(); i < line.size() && !closed; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    for (std::string_view variable : {"${HOME}", "$HOME"}) {
      if (value.starts_with(variable)) value.replace(0, variable.size(), home);
    }
    if (value.starts_with('/')) found = value;  // the last assignment counts, as in a shell
  }
  return found;
}

}  // namespace

bool CanCreateFilesIn(const std::string& folder) {
  return ::access(folder.empty() ? "/" : folder.c_str(), W_OK | X_OK) == 0;
}

// Read directly rather than by running xdg-user-dir: that is a shell script of a package the
// program does not depend on, and it does no more than source this file.
std::string DocumentsFolder() {
  const std::string home = WithoutTrailingSlashes(HomeFolder());
  std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = home + "/.config";
  std::optional<std::string> documents = ConfiguredDocuments(configHome + "/user-dirs.dirs", home);
  if (!documents) documents = EnvironmentValue("XDG_DOCUMENTS_DIR");
  const std::string folder = WithoutTrailingSlashes(*documents);
  return IsFolder(folder) ? folder : home;
}

}  // namespace tovrenic
