#pragma once

#include <string_view>

#include "text/Text.h"
#include "web/RequestControl.h"
#include "web/RequestMethod.h"

namespace tovrenic {

// The request header block: the caller's lines, the default lines they lack, capitalised names,
// the keep-alive rule and the cookie line. POST adds a default Content-Type.
Text BuildRequestHeaders(const Text& extraHeaders, const Text& sendCookies, RequestMethod method,
                         bool completeHeaders, bool normalizeHeaderNames);

Text CapitalizeHeaderNames(const Text& headers);
Text HeaderValue(const Text& headers, const Text& name);
Text TextLeftOf(const Text& text, const Text& marker);
Text TextRightOf(const Text& text, const Text& marker);

// Collects the cookies the response sets into receivedCookies and a Location line into
// redirectLocation, and merges the cookies with sendCookies when asked. Lets the control handle
// pending messages once per header line.
// The status code of a status line ("HTTP/1.1 200 OK" gives 200), 0 without one.
int StatusCodeOf(std::string_view statusLine);

void ProcessResponseHeaders(const Text& responseHeaders, bool mergeCookies, Text& receivedCookies,
                            Text& redirectLocation, Text& sendCookies,
                            const RequestControl& control = {});

// Merges sent and received cookie items; both end up holding the merged set, which is returned.
Text MergeCookies(Text& sentCookies, Text& receivedCookies);
Text RemoveDuplicateItems(const Text& text, const Text& separator);
Text CookieName(const Text& item);

}  // namespace tovrenic
