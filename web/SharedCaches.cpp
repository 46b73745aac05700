#include "web/SharedCaches.h"

#include <array>
#include <mutex>

namespace tovrenic {
namespace {

// One lock per kind of shared data, as the client library asks for when transfers run on
// several threads.
std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

void Lock(CURL*, curl_lock_data data, curl_lock_access, void*) {
  locks.at(data).lock();
}
void Unlock(CURL*, curl_lock_data data, void*) {
  locks.at(data).unlock();
}

CURLSH* MakeShare() {
  CURLSH* share = curl_share_init();
  if (share == nullptr) return nullptr;
  if (curl_share_setopt(share, CURLSHOPT_LOCKFUNC, Lock) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, Unlock) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK) {
    curl_share_cleanup(share);
    return nullptr;
  }
  return share;
}

std::mutex shareMutex;
CURLSH* share = nullptr;
bool made = false;

}  // namespace

CURLSH* SharedCaches::Handle() {
  const std::lock_guard lock(shareMutex);
  if (!made) {
    share = MakeShare();
    made = true;
  }
  return share;
}

void SharedCaches::ResetForTesting(bool enabled) {
  const std::lock_guard lock(shareMutex);
  if (share != nullptr) curl_share_cleanup(share);
  share = enabled ? MakeShare() : nullptr;
  made = true;
}

}  // namespace tovrenic
