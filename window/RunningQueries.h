#pragma once

// The queries a window has under way, each by its click's cancel token: closing the window
// cancels them all (the interrupted ones too), and a query that starts after the close is
// cancelled at once.

#include <vector>

#include "web/RequestControl.h"

namespace tovrenic {

class RunningQueries {
 public:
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

}  // namespace tovrenic
