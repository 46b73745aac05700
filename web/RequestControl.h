#pragma once

// How the caller of a request controls it while it runs: when the request gives up, how the
// calling thread waits for its blocking transfer, and where the front end may handle its pending
// messages between the request's steps. The caller owns the control and hands it down with every
// request of one query; nothing of it is shared with another query, so two queries in one
// process never stop each other.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tovrenic {

// The cancel token of one query. Cancelling abandons the query: the request under way gives up
// within a second and the query writes nothing. A deadline ends the query's requests instead:
// the one under way gives up, none is started after it, and the query still puts together what
// came. Safe to use from any thread.
class CancelToken {
 public:
  using Clock = std::chrono::steady_clock;

  CancelToken() = default;
  explicit CancelToken(Clock::time_point deadline) : deadline_(deadline) {}
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  void Cancel();
  bool CancelRequested() const { return cancelled_; }

  const std::optional<Clock::time_point>& deadline() const { return deadline_; }
  bool DeadlinePassed() const { return deadline_ && Clock::now() >= *deadline_; }

  // Either: a request under this token stops now.
  bool StopRequested() const { return CancelRequested() || DeadlinePassed(); }

  // While it lives, Cancel also calls wake, so that a transfer sleeping in a poll notices at once
  // rather than at its next time-out.
  class Waker {
   public:
    Waker(CancelToken& token, std::function<void()> wake);
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

   private:
    CancelToken& token_;
    std::function<void()> wake_;
  };

 private:
  std::atomic<bool> cancelled_{false};
  const std::optional<Clock::time_point> deadline_;
  std::mutex mutex_;
  std::vector<const std::function<void()>*> wakers_;
};

// Runs a blocking transfer: on the calling thread, or on a worker while the front end goes on
// handling its own events until the transfer has ended.
using TransferWaiter = std::function<void(const std::function<void()>& transfer)>;

// The control of one query's requests. Left as it is constructed: never given up, nothing to
// handle between steps, every transfer on the calling thread.
struct RequestControl {
  CancelToken* cancel = nullptr;  // the query's token; none: the requests never give up
  // Runs at the points where a request lets the front end handle its pending messages: once
  // per response header line, after the character-set step, and on the way out.
  std::function<void()> pendingMessages;
  TransferWaiter transferWaiter;

  bool StopRequested() const { return cancel != nullptr && cancel->StopRequested(); }
  // Lets the front end handle its pending messages; false when the request is to give up (also
  // when that was asked for while they were handled).
  bool HandlePendingMessages() const;
  void RunTransfer(const std::function<void()>& transfer) const;
};

}  // namespace tovrenic
