#pragma once

// The proxy a request without one of its own takes on Windows: the one the user's Internet
// options name, read with WinHttp's own functions and handed to the session, since WinHttp's
// automatic access type finds nothing under Wine. Windows only.

#include <chrono>
#include <optional>
#include <string>

#include "web/WinHttpFunctions.h"

namespace tovrenic {

// A proxy list and its bypass list, as WinHttpOpen takes them.
struct ProxySetting {
  std::wstring list;
  std::wstring bypass;
};

// How long the process keeps a proxy script's answer for an origin.
inline constexpr std::chrono::seconds kProxyScriptMemory{60};

// The proxy the user's settings name for url (of origin "scheme://host:port"): a proxy script, or
// its automatic discovery (WPAD), first, then the proxy server given, with its list of hosts that
// go direct. Nothing for a direct connection. The script's answer for an origin is kept for
// kProxyScriptMemory: discovering the script takes a DHCP query and DNS lookups each time
// (seconds on a network without one), running it more, and a query asks for five or nine pages of
// one host in a row. Changed settings are asked afresh.
std::optional<ProxySetting> UserProxy(const WinHttpFunctions& api, const std::wstring& url,
                                      const std::wstring& origin);

// Forgets every kept answer, as a new process would start. Tests only.
void ForgetProxyScriptAnswersForTesting();

}  // namespace tovrenic
