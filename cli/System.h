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

// The configuration file read without --config: $XDG_CONFIG_HOME/tovrenic/briefing.conf, else
// ~/.config/tovrenic/briefing.conf; on Windows %APPDATA%\tovrenic\briefing.conf. Nothing when the
// environment names no such folder.
std::optional<std::string> DefaultConfigPath();

#ifndef _WIN32
// One of the user's base folders as the XDG convention names it: $VARIABLE, else $HOME/UNDER_HOME;
// nothing when neither is set.
std::optional<std::string> XdgBaseFolder(const char* variable, const char* underHome);
#endif

// The folder of that file, with its separator at the end; the user's holidays.txt is there too.
std::optional<std::string> ConfigFolder();
inline constexpr char kHolidaysFile[] = "holidays.txt";

// What --help says that differs between systems, each a phrase or sentence that the help flows
// into its paragraphs (the examples as they stand).
struct SystemWords {
  std::string configFile;   // where the configuration file is read from without --config
  std::string encoding;     // the encoding arguments and the message file are read in
  std::string privacy;      // how a configuration file holding a secret is kept private
  std::string scheduler;    // what --schedule sets up
  std::string stateFolder;  // where the ledger is kept
  std::string examples;     // the examples, lines as they stand
};
const SystemWords& WordsOfSystem();

// What a path names, links followed, as a value that two paths share when they name the same
// file: the file's device and number, or for a file not there yet its folder's with its name.
// Nothing when not even the folder is there.
std::optional<std::string> FileIdentity(const std::string& path);

// True when users other than the owner may read the file (group or others on POSIX). Windows
// keeps this in access lists, which are not looked at: false there.
bool ReadableByOthers(const std::string& path);

}  // namespace tovrenic
