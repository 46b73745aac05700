// The Windows request routine against the bare WinHttp GET of the same page, alternating, the
// median of many rounds each: a 1 MiB page in UTF-8 from a local HTTPS server, which both turn
// into GBK text as the routine must (through UTF-16, with the system's conversions). The routine
// also reads the user's proxy settings, finds the page's character set with its pattern, takes
// the headers and cookies, and transfers on a thread of its own that a query can leave behind.
//
//   request_bench.exe URL [ROUNDS]

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "web/WebRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The body as GBK text, as a page that declares UTF-8 is taken: UTF-8 to UTF-16 to code page 936.
std::string ToGbk(const std::string& body) {
  const int size = static_cast<int>(body.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, body.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, body.data(), size, wide.data(), units);
  const int bytes = WideCharToMultiByte(936, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(936, 0, wide.data(), units, gbk.data(), bytes, nullptr, nullptr);
  return gbk;
}

// The least a program does to fetch a page with WinHttp: a session, a connection and a request
// of its own, the certificate checks off as the routine has them, the body read whole.
std::string BareGet(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return {};
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = WinHttpConnect(session, host.c_str(), parts.nPort, 0);
  HINTERNET request =
      WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  DWORD flags = 0x3300;
  WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  std::string body;
  if (WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                         0) &&
      WinHttpReceiveResponse(request, nullptr)) {
    DWORD ready = 0;
    while (WinHttpQueryDataAvailable(request, &ready) && ready > 0) {
      const std::size_t at = body.size();
      body.resize(at + ready);
      DWORD read = 0;
      if (!WinHttpReadData(request, body.data() + at, ready, &read)) break;
      body.resize(at + read);
    }
  }
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  return ToGbk(body);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string url = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  const std::wstring wide(url.begin(), url.end());
  std::size_t ourBytes = 0, ourText = 0, bareText = 0;
  // A first round of each warms the server and the system's libraries.
  tovrenic::WebRequest(tovrenic::Text(url));
  BareGet(wide);
  std::vector<double> ours, bare;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    tovrenic::WebRequestCall call;
    call.url = tovrenic::Text(url);
    ourText = tovrenic::WebRequest(call).size();
    ours.push_back(MillisecondsSince(start));
    ourBytes = call.responseBytes.size();
    // On a thread of its own, as the routine's transfer runs: Wine reads sockets on a program's
    // first thread at a third of the speed.
    start = Clock::now();
    std::thread bareGet([&] { bareText = BareGet(wide).size(); });
    bareGet.join();
    bare.push_back(MillisecondsSince(start));
  }
  if (ourText != bareText || ourText == 0 || ourText == ourBytes) {
    std::fprintf(stderr, "request_bench: %zu bytes of text vs %zu, from %zu bytes\n", ourText,
                 bareText, ourBytes);
    return 1;
  }
  const double o = Median(ours), b = Median(bare);
  std::printf(
      "windows request: WebRequest GET %.1f MiB of UTF-8 to GBK %.1f ms vs bare WinHttp GET and "
      "conversion %.1f ms = %.2fx (goal <= 1.10x)\n",
      static_cast<double>(ourBytes) / (1 << 20), o, b, o / b);
  return 0;
}
