#pragma once

// The files tovrenic-briefing reads (the daily message, the configuration file, the post
// template): small, and read whole or not at all.

#include <cstddef>
#include <optional>
#include <string>

namespace tovrenic {

// A whole file ("-" is standard input), or why not. A file longer than limit bytes is not read
// to its end: tooLarge is set and no bytes are given, so /dev/zero or a runaway pipe stops there.
struct FileRead {
  std::optional<std::string> bytes;
  bool tooLarge = false;
  bool missing = false;  // there is no such file
  std::string reason;    // the system's, when neither bytes nor tooLarge
};
FileRead ReadFileBounded(const std::string& path, std::size_t limit);

}  // namespace tovrenic
