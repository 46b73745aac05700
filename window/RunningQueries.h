#pragma once

// The queries a window has under way, each by its click's cancel token: closing the window
// cancels them all (the interrupted ones too), and a query that starts after the close is
// cancelled at once.

#include <vector>

#include "web/RequestControl.h"

namespace tovrenic {

class RunningQueries {
 public:
  // Used through QueryUnderWay.
  void Started(CancelToken& token);
  void Ended(CancelToken& token);
  // The window closes: every query under way gives up its fetches, and so will later ones.
  void CancelAll();

  bool empty() const { return tokens_.empty(); }
  bool closed() const { return closed_; }

 private:
  std::vector<CancelToken*> tokens_;
  bool closed_ = false;
};

// A query under way for as long as it lives: its click's cancel token known to the window's
// running queries (cancelled at once when the window has already closed, as for a click handled
// while an interrupted query unwinds), forgotten when it ends.
class QueryUnderWay {
 public:
  explicit QueryUnderWay(RunningQueries& queries) : queries_(queries) { queries_.Started(token_); }
  ~QueryUnderWay() { queries_.Ended(token_); }
  QueryUnderWay(const QueryUnderWay&) = delete;
  QueryUnderWay& operator=(const QueryUnderWay&) = delete;

  CancelToken& token() { return token_; }

 private:
  RunningQueries& queries_;
  CancelToken token_;
};

}  // namespace tovrenic
