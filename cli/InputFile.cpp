/*
 * Reads a file whole through FileReader, 64 KiB at a time. Bytes are given only when every read
 * succeeded and the total stayed within limit.
 */
#include "cli/InputFile.h"

#include <utility>

#include "cli/System.h"

namespace tovrenic {

FileRead ReadFileBounded(const std::string& path, std::size_t limit) {
  FileReader file(path);
  FileRead read;
  if (!file.isOpen()) {
    read.missing = file.missing();
    read.reason = file.reason();
    return read;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const long n = file.Read(buffer, sizeof buffer);
    if (n < 0) read.reason = file.reason();
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The check comes after appending, so a file of exactly limit bytes passes and one byte more
    // sets tooLarge.
    if (bytes.size() > limit) {
      read.tooLarge = true;
      break;
    }
  }
  if (read.reason.empty() && !read.tooLarge) read.bytes = std::move(bytes);
  return read;
}

}  // namespace tovrenic
