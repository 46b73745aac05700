// The proxy the user's Internet options name, against a stand-in for WinHttp's functions: the
// settings as Windows keeps them, and a proxy script that counts how often it is asked.

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "web/UserProxy.h"
#include "web/WinHttpFunctions.h"

namespace tovrenic {
namespace {

// What the stand-in's settings hold and what its script answers; each test sets them.
struct Settings {
  bool autoDetect = false;
  const wchar_t* script = nullptr;
  const wchar_t* proxy = nullptr;
  const wchar_t* bypass = nullptr;
  // The script's answer: a proxy list, L"DIRECT", or null when it cannot be asked.
  const wchar_t* answer = nullptr;
  int asked = 0;
};
Settings settings;

LPWSTR Global(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GMEM_FIXED, bytes));
  std::memcpy(copy, text, bytes);
  return copy;
}

BOOL WINAPI ReadSettings(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
  config->fAutoDetect = settings.autoDetect ? TRUE : FALSE;
  config->lpszAutoConfigUrl = Global(settings.script);
  config->lpszProxy = Global(settings.proxy);
  config->lpszProxyBypass = Global(settings.bypass);
  return TRUE;
}

BOOL WINAPI AskScript(HINTERNET, LPCWSTR, WINHTTP_AUTOPROXY_OPTIONS*, WINHTTP_PROXY_INFO* info) {
  ++settings.asked;
  if (settings.answer == nullptr) return FALSE;
  const bool direct = std::wstring(settings.answer) == L"DIRECT";
  info->dwAccessType = direct ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  info->lpszProxy = direct ? nullptr : Global(settings.answer);
  info->lpszProxyBypass = nullptr;
  return TRUE;
}

HINTERNET WINAPI OpenSession(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD) {
  return reinterpret_cast<HINTERNET>(1);
}

BOOL WINAPI CloseHandle(HINTERNET) {
  return TRUE;
}

WinHttpFunctions StandIn() {
  WinHttpFunctions api{};
  api.Open = OpenSession;
  api.CloseHandle = CloseHandle;
  api.GetIEProxyConfigForCurrentUser = ReadSettings;
  api.GetProxyForUrl = AskScript;
  return api;
}

std::wstring ListOf(const std::optional<ProxySetting>& proxy) {
  return proxy ? proxy->list : L"(direct)";
}

class UserProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    ForgetProxyScriptAnswersForTesting();
  }
  std::wstring Ask(const std::wstring& origin) {
    return ListOf(UserProxy(api_, origin + L"/page", origin));
  }
  const WinHttpFunctions api_ = StandIn();
};

// A discovered or given script is asked once for the requests to one origin that follow each
// other; another origin, or changed settings, ask it again.
TEST_F(UserProxyTest, TheScriptIsAskedOncePerOriginAndSettings) {
  settings.autoDetect = true;
  settings.answer = L"10.0.0.1:8080";
  EXPECT_EQ(Ask(L"https://www.tianqi.com:443"), L"10.0.0.1:8080");
  EXPECT_EQ(Ask(L"https://www.tianqi.com:443"), L"10.0.0.1:8080");
  EXPECT_EQ(Ask(L"https://www.tianqi.com:443"), L"10.0.0.1:8080");
  EXPECT_EQ(settings.asked, 1);
  EXPECT_EQ(Ask(L"https://news.baidu.com:443"), L"10.0.0.1:8080");
  EXPECT_EQ(settings.asked, 2);
  settings.script = L"http://wpad.example/proxy.pac";
  EXPECT_EQ(Ask(L"https://www.tianqi.com:443"), L"10.0.0.1:8080");
  EXPECT_EQ(settings.asked, 3);
}

// What each kind of settings gives: the script's proxy or DIRECT before the proxy server; the
// proxy server when no script could be asked; a direct connection when nothing is set.
TEST_F(UserProxyTest, TheScriptComesFirstThenTheProxyServer) {
  struct Case {
    const char* name;
    bool autoDetect;
    const wchar_t* script;
    const wchar_t* proxy;
    const wchar_t* answer;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"script's proxy", false, L"http://pac/x.pac", L"10.0.0.9:3128", L"10.0.0.1:80",
       L"10.0.0.1:80"},
      {"script says DIRECT", false, L"http://pac/x.pac", L"10.0.0.9:3128", L"DIRECT", L"(direct)"},
      {"no script found", true, nullptr, L"10.0.0.9:3128", nullptr, L"10.0.0.9:3128"},
      {"proxy server alone", false, nullptr, L"10.0.0.9:3128", nullptr, L"10.0.0.9:3128"},
      {"nothing set", false, nullptr, nullptr, nullptr, L"(direct)"},
      {"empty proxy server", false, nullptr, L"", nullptr, L"(direct)"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    settings = Settings{each.autoDetect, each.script, each.proxy, nullptr, each.answer, 0};
    ForgetProxyScriptAnswersForTesting();
    EXPECT_EQ(Ask(L"http://www.tianqi.com:80"), each.expected);
  }
}

}  // namespace
}  // namespace tovrenic
