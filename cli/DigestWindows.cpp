#include <windows.h>

#include <bcrypt.h>

#include "cli/Digest.h"

namespace tovrenic {
namespace {

// One hash through CNG: the algorithm's provider (for HMAC with its flag), the hash object over
// the data, its value. CNG keeps the hash object's memory itself when given none.
template <std::size_t N>
std::array<unsigned char, N> CngHash(LPCWSTR algorithm, std::string_view key, std::string_view data,
                                     bool hmac) {
  std::array<unsigned char, N> digest{};
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr,
                                  hmac ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0) < 0) {
    return digest;
  }
  BCRYPT_HASH_HANDLE hash = nullptr;
  auto* const secret = reinterpret_cast<PUCHAR>(const_cast<char*>(key.data()));
  if (BCryptCreateHash(provider, &hash, nullptr, 0, hmac ? secret : nullptr,
                       hmac ? static_cast<ULONG>(key.size()) : 0, 0) >= 0) {
    BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                   static_cast<ULONG>(data.size()), 0);
    BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(N), 0);
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(provider, 0);
  return digest;
}

}  // namespace

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
  return CngHash<32>(BCRYPT_SHA256_ALGORITHM, key, message, true);
}

Md5Digest Md5(std::string_view bytes) {
  return CngHash<16>(BCRYPT_MD5_ALGORITHM, {}, bytes, false);
}

}  // namespace tovrenic
