/*
 * Computes HMAC-SHA256 and MD5 with OpenSSL's one-shot calls into zero-initialised fixed-size
 * arrays. The length they report is not read, because the array sizes match SHA-256's 32 bytes and
 * MD5's 16.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "cli/Digest.h"

namespace tovrenic {

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
  Sha256Digest digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
       &length);
  return digest;
}

Md5Digest Md5(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

}  // namespace tovrenic
