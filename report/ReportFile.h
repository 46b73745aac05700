#pragma once

// Replacing a file whole. Written once per system: ReportFilePosix.cpp, ReportFileWindows.cpp.

#include <chrono>
#include <string>
#include <string_view>

namespace tovrenic {

// Why a file was not written, in the terms a user can act on; the same on every system.
enum class WriteFailure {
  None,
  PermissionDenied,    // no right to write the file or to create files in its folder
  ReadOnlyFile,        // the file itself is marked read-only
  ReadOnlyFileSystem,  // the disk or medium only allows reading
  NoSpace,             // the disk is full
  IsDirectory,         // a folder of that name is in the way
  NoSuchFolder,        // the folder the file should go in does not exist
  Other,               // anything else: see errorNumber
};

struct WriteOutcome {
  bool written = false;
  WriteFailure failure = WriteFailure::None;
  int errorNumber = 0;  // the system's error number (errno, or GetLastError on Windows)
  std::string reason;   // the system's own words for it, in its language
};

// Replaces the file at path with bytes, or leaves it exactly as it was. The bytes go to a
// temporary file in the same folder first, which is then renamed over path, so a failure
// midway never destroys the previous content. A file whose mode has no write bit counts as
// read-only for every user, root included, and is left alone.
//
// A symbolic link stays a link: the file it points to is replaced (and keeps its mode), or
// created when it does not exist yet. The replacement keeps the owner and group of the file
// it replaces wherever the process may set them (root always may). What is not a regular file
// (a terminal, a device such as /dev/null, a named pipe) is written into directly; /dev/stdout
// and /dev/fd/N stand for the process's own descriptor, which is written to as it is.
WriteOutcome WriteFileReplacing(const std::string& path, const std::string& bytes);

// Writes every byte to an open file descriptor, going on after a partial write or an
// interruption. False, with errno set, when the system refuses.
bool WriteToDescriptor(int fd, std::string_view bytes);

// Every temporary file starts with this prefix, so that one left behind by a process that was
// killed midway is recognisable. Before a write, such leftovers older than kStaleTemporaryAge
// in the folder are removed.
inline constexpr char kTemporaryPrefix[] = ".tovrenic-tmp-";
inline constexpr std::chrono::seconds kStaleTemporaryAge{3600};

// Makes the signals that ask a process to end (SIGTERM, SIGINT, SIGHUP; Ctrl+C and closing the
// console on Windows) first remove the temporary file of a write under way; the process then
// ends as it would have. Call once, at start. A signal the process ignores or handles itself
// is left as it is.
void RemoveTemporaryFileOnTermination();

}  // namespace tovrenic
