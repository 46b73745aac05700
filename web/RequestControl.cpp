#include "web/RequestControl.h"

#include <algorithm>
#include <utility>

namespace tovrenic {

void CancelToken::Cancel() {
  cancelled_ = true;
  const std::lock_guard lock(mutex_);
  for (const auto* wake : wakers_) (*wake)();
}

CancelToken::Waker::Waker(CancelToken& token, std::function<void()> wake)
    : token_(token), wake_(std::move(wake)) {
  const std::lock_guard lock(token_.mutex_);
  token_.wakers_.push_back(&wake_);
}

CancelToken::Waker::~Waker() {
  const std::lock_guard lock(token_.mutex_);
  auto& wakers = token_.wakers_;
  wakers.erase(std::remove(wakers.begin(), wakers.end(), &wake_), wakers.end());
}

bool RequestControl::HandlePendingMessages() const {
  if (pendingMessages) pendingMessages();
  return !StopRequested();
}

void RequestControl::RunTransfer(const std::function<void()>& transfer) const {
  if (transferWaiter) {
    transferWaiter(transfer);
  } else {
    transfer();
  }
}

}  // namespace tovrenic
