#pragma once

#include <optional>
#include <string>

#include "text/Text.h"

namespace tovrenic {

struct CrackedUrl {
  bool secure = false;
  // What the client is given: scheme, host and port with the object path behind them, so that
  // exactly the object path stands on the request line, directly or through a proxy.
  std::string requestUrl;
  // Scheme, host and port, in lower case: whether two URLs lead to the same server.
  std::string origin;
  std::string host;  // in lower case
};

// Scheme, host, port, path and query. Only http and https with a host are taken. The object
// path is "/" when the URL has no path, even beside a query; otherwise the path followed by
// the query with its "?". The path is kept as written (no dot segments removed); blanks and
// bytes above 0x7F are percent-encoded. User name, password and fragment are not used.
std::optional<CrackedUrl> CrackUrl(const Text& url);

}  // namespace tovrenic
