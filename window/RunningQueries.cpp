/*
 * Tracks the cancel tokens of queries under way; once CancelAll has run, a query that starts
 * afterwards is cancelled at once.
 */
#include "window/RunningQueries.h"

#include <algorithm>

namespace tovrenic {

void RunningQueries::Started(CancelToken& token) {
  if (closed_) token.Cancel();
  tokens_.push_back(&token);
}

void RunningQueries::Ended(CancelToken& token) {
  std::erase(tokens_, &token);
}

void RunningQueries::CancelAll() {
  closed_ = true;
  for (CancelToken* token : tokens_) token->Cancel();
}

}  // namespace tovrenic
