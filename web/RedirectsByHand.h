#pragma once

// The redirects of a HEAD that carries a body. The client takes such a request for a custom one
// and would wait for the body that each redirect's length announces, so the transfer ends at
// every redirect's headers (Exchange::endAtHeaders) and the request follows it from here, the
// way the client follows for every other request.

#include <curl/curl.h>

#include "text/Text.h"
#include "web/CurlHandles.h"
#include "web/Transfer.h"
#include "web/UrlCracking.h"

namespace tovrenic {

class RedirectsByHand {
 public:
  // first: the URL the request went to; headers: its header list; userName and password: the
  // server credentials it was given, empty when it has none.
  RedirectsByHand(CURL* easy, const CrackedUrl& first, const curl_slist* headers,
                  const Text& userName, const Text& password);

  // Points the handle at the redirect the exchange ended at: at most maxRedirects of them, never
  // from https down to http; after a 301, 302 or 303 without the body; to another host without
  // the credentials and without the header block's Host, Authorization and Cookie lines. False
  // when the client would not go there: the redirect is then the final response, or, after too
  // many, no final response came.
  bool Aim(Exchange& exchange, int maxRedirects);

 private:
  CURL* easy_;
  const CrackedUrl& first_;
  const curl_slist* headers_;
  const Text& userName_;
  const Text& password_;
  int followed_ = 0;
  HeaderList otherHostHeaders_;  // made when first needed
};

}  // namespace tovrenic
