#pragma once

// The digests a post is signed and checked with, from the system's own cryptography (OpenSSL's
// libcrypto on Linux, CNG on Windows), and the base64 they are written in.

#include <array>
#include <string>
#include <string_view>

namespace tovrenic {

using Sha256Digest = std::array<unsigned char, 32>;
using Md5Digest = std::array<unsigned char, 16>;

// HMAC-SHA256 of message, keyed with key.
Sha256Digest HmacSha256(std::string_view key, std::string_view message);

// The MD5 of bytes, as a picture's checksum (no security rests on it).
Md5Digest Md5(std::string_view bytes);

// Standard base64 with padding, no line breaks.
std::string Base64(std::string_view bytes);

template <std::size_t N>
std::string Base64(const std::array<unsigned char, N>& digest) {
  return Base64(std::string_view(reinterpret_cast<const char*>(digest.data()), N));
}

// Lower-case hexadecimal.
template <std::size_t N>
std::string Hex(const std::array<unsigned char, N>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace tovrenic
