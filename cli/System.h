#pragma once

// What tovrenic-briefing needs of the system beneath it, written once per system
// (SystemPosix.cpp, SystemWindows.cpp): the locale's character set, the standard streams, files
// opened and read a piece at a time, the user's configuration folder and whether other users may
// read a file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrenic {

enum class Stream { Output, Error };

// The character set of the locale in force (setlocale must have run), as the system names it:
// "UTF-8", "GB18030", "ANSI_X3.4-1968" for the C locale, "windows-936" on Windows.
std::string LocaleCharset();

bool IsTerminal(Stream stream);

// Writes all the bytes, going on after interruptions; false when the stream refused them, with
// the system's reason in LastSystemError().
bool WriteAll(Stream stream, std::string_view bytes);
std::string LastSystemError();

// A file open for reading ("-" is standard input, which stays open), closed when this goes.
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool isOpen() const { return descriptor_ >= 0; }
  bool missing() const { return missing_; }  // it did not open: there is no such file
  // The system's reason for the last failure, to open or to read.
  const std::string& reason() const { return reason_; }

  // Reads up to size bytes: how many, 0 at the end, -1 on a failure.
  long Read(char* buffer, std::size_t size);

 private:
  int descriptor_ = -1;
  bool standardInput_ = false;
  bool missing_ = false;
  std::string reason_;
};

// The folder where the user's configuration files live: $XDG_CONFIG_HOME, else ~/.config; on
// Windows %APPDATA%. Nothing when the environment names none.
std::optional<std::string> ConfigHome();

// True when users other than the owner may read the file (group or others on POSIX). Windows
// keeps this in access lists, which are not looked at: false there.
bool ReadableByOthers(const std::string& path);

}  // namespace tovrenic
