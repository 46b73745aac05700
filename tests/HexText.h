#pragma once

// Bytes as lower-case hexadecimal and back: how the WinHttp tests and request_client.exe pass
// texts and bodies through JSON unchanged, GBK and binary ones too.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrenic {

inline std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

inline std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace tovrenic
