/*
 * Finds the proxy for a URL from the current user's Internet settings through the WinHttp function
 * table. When auto-detect or a script URL is set, ScriptAnswers returns the script's answer, kept
 * per settings and origin for kProxyScriptMemory under a shared mutex. AskProxyScript asks WinHttp
 * in a session that uses no proxy itself. An answered script decides alone; otherwise the fixed
 * proxy server and its bypass list apply. GlobalString frees every string WinHttp returns.
 */
#include "web/UserProxy.h"

#include <map>
#include <mutex>

namespace tovrenic {
namespace {

// What WinHttp hands back in GlobalAlloc'ed strings, freed when this goes.
struct GlobalString {
  LPWSTR text = nullptr;
  // Takes ownership, and copying is deleted, so each string is freed exactly once.
  explicit GlobalString(LPWSTR owned = nullptr) : text(owned) {}
  GlobalString(const GlobalString&) = delete;
  GlobalString& operator=(const GlobalString&) = delete;
  ~GlobalString() {
    if (text != nullptr) GlobalFree(text);
  }
  std::wstring value() const { return text != nullptr ? std::wstring(text) : std::wstring(); }
};

// What the proxy script (or its automatic discovery) said for a URL: a proxy, DIRECT, or
// nothing when it could not be asked.
struct ScriptAnswer {
  bool answered = false;
  std::optional<ProxySetting> proxy;
};

// Asks the proxy script the user's settings name, or discovers one (WPAD through DHCP and DNS).
ScriptAnswer AskProxyScript(const WinHttpFunctions& api, const wchar_t* script, bool autoDetect,
                            const std::wstring& url) {
  WINHTTP_AUTOPROXY_OPTIONS options{};
  options.dwFlags =
      script != nullptr ? WINHTTP_AUTOPROXY_CONFIG_URL : WINHTTP_AUTOPROXY_AUTO_DETECT;
  options.dwAutoDetectFlags =
      autoDetect ? WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A : 0;
  options.lpszAutoConfigUrl = script;
  options.fAutoLogonIfChallenged = TRUE;
  HINTERNET session = api.Open(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0);
  WINHTTP_PROXY_INFO found{};
  ScriptAnswer answer;
  answer.answered =
      session != nullptr && api.GetProxyForUrl(session, url.c_str(), &options, &found);
  if (session != nullptr) api.CloseHandle(session);
  // Wrapped whether or not the call succeeded; found starts zeroed, so a failed call leaves nulls
  // to skip.
  GlobalString foundList{found.lpszProxy};
  GlobalString foundBypass{found.lpszProxyBypass};
  // Any other access type, such as DIRECT, still counts as answered but leaves proxy empty.
  if (answer.answered && found.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY &&
      foundList.text != nullptr) {
    answer.proxy = ProxySetting{foundList.value(), foundBypass.value()};
  }
  return answer;
}

// The script's answers, kept by the process for kProxyScriptMemory; keyed by the settings and
// the origin.
class ScriptAnswers {
 public:
  static ScriptAnswer Answer(const WinHttpFunctions& api, const wchar_t* script, bool autoDetect,
                             const std::wstring& url, const std::wstring& origin) {
    const std::wstring key = (autoDetect ? L"auto " : L"") +
                             std::wstring(script != nullptr ? script : L"") + L" " + origin;
    {
      const std::lock_guard lock(mutex_);
      const auto found = answers_.find(key);
      if (found != answers_.end() && Clock::now() - found->second.at < kProxyScriptMemory) {
        return found->second.answer;
      }
    }
    // Asked outside the lock so a slow discovery does not block other lookups; two threads may
    // both ask, and the later write wins.
    const ScriptAnswer answer = AskProxyScript(api, script, autoDetect, url);
    const std::lock_guard lock(mutex_);
    // Unanswered results are stored too, so the fixed proxy is used for the whole period.
    answers_[key] = Remembered{answer, Clock::now()};
    return answer;
  }

  static void Forget() {
    const std::lock_guard lock(mutex_);
    answers_.clear();
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Remembered {
    ScriptAnswer answer;
    Clock::time_point at;
  };
  static inline std::mutex mutex_;
  static inline std::map<std::wstring, Remembered> answers_;
};

}  // namespace

std::optional<ProxySetting> UserProxy(const WinHttpFunctions& api, const std::wstring& url,
                                      const std::wstring& origin) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
  // A missing function or a failed read means a direct connection.
  if (api.GetIEProxyConfigForCurrentUser == nullptr || !api.GetIEProxyConfigForCurrentUser(&user)) {
    return std::nullopt;
  }
  GlobalString script{user.lpszAutoConfigUrl};
  GlobalString proxy{user.lpszProxy};
  GlobalString bypass{user.lpszProxyBypass};
  if ((user.fAutoDetect || script.text != nullptr) && api.GetProxyForUrl != nullptr) {
    const ScriptAnswer answer =
        ScriptAnswers::Answer(api, script.text, user.fAutoDetect != FALSE, url, origin);
    // An answered script returns a proxy or, for DIRECT, nothing; the fixed proxy is not
    // consulted.
    if (answer.answered) return answer.proxy;  // the script's proxy, or DIRECT
  }
  // An empty fixed proxy string also means a direct connection.
  if (proxy.text == nullptr || *proxy.text == L'\0') return std::nullopt;
  return ProxySetting{proxy.value(), bypass.value()};
}

void ForgetProxyScriptAnswersForTesting() {
  ScriptAnswers::Forget();
}

}  // namespace tovrenic
