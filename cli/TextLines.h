#pragma once

// The lines of the small text files the command reads: its configuration file, the holiday
// file and the ledger.

#include <cstddef>
#include <string_view>

namespace tovrenic {

// The first line of text, without its line end (LF or CR LF), taken off text.
inline std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// text without the blanks (spaces and tabs) at either end.
inline std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace tovrenic
