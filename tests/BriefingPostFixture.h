#pragma once

// What the tests of tovrenic-briefing's post share: the command run whole in-process
// (RunCommand) with fake page fetches and the real request routine against local HTTPS servers
// of a test authority the test trusts; every run's output searched for the secrets; stand-in
// robots that check signatures as the platforms do, or record what each group was sent.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <nlohmann/json.hpp>

#include "cli/Command.h"
#include "net/RawServer.h"
#include "net/TestAuthority.h"
#include "net/TestServers.h"
#include "text/TextConversion.h"

namespace tovrenic::posttest {

using testnet::CertifiedServer;
using testnet::TempDir;

inline constexpr char kSecret[] = "s3cr3t-7f1c";
inline constexpr char kSigningSecret[] = "SEC0a1b2c3d4e5f";

// One page that holds every marker the fourteen fetches look for.
inline Text EveryMarkerPage() {
  Text page = Utf16StringToText(
      u"<meta content=\"天气网（www.tianqi.com）北京天气预报\"><dd class=\"week\">星期五</dd>"
      u"<p class=\"now\"><b>-2</b><i>℃</i></p><span><b>晴</b>-9 ~ 3℃</span>");
  for (int n = 1; n <= 9; ++n) {
    page += Text("<li><a href=\"/n?a=1&amp;a=2&pn=" + std::to_string(n) + "\" target=\"_blank\">H" +
                 std::to_string(n) + "</a></li>");
  }
  return page;
}

inline Text AnswerEveryFetch(WebRequestCall& call, const RequestControl&) {
  call.responseHeaders = Text("HTTP/1.1 200 OK\r\n\r\n");
  call.statusCode = 200;
  call.statusText = Text("200 OK");
  static const Text page = EveryMarkerPage();
  return page;
}

// The briefing as a post carries it.
inline std::string WithLfLineEnds(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::chrono::seconds> waits;
  std::chrono::seconds waited{0};
};

class BriefingPost : public ::testing::Test {
 protected:
  void SetUp() override {
    authority.WritePem(dir.File("authority.pem"));
    // Trusted for the post, in place of the system's authorities; the config folder is empty.
    ::setenv("SSL_CERT_FILE", dir.File("authority.pem").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("XDG_STATE_HOME");
  }

  // The command run whole; no eight characters of a secret may appear in anything it printed.
  CommandRun Command(std::vector<std::string> arguments) {
    CommandRun run;
    CommandContext context;
    context.arguments = std::move(arguments);
    context.locale = locale;
    context.wallClock = wallClock;
    context.runProgram = runProgram;
    // Each run keeps its ledger apart unless the test shares one (ShareLedger).
    if (!sharedLedger) {
      ::setenv("XDG_STATE_HOME", dir.File("state-" + std::to_string(++runs)).c_str(), 1);
    }
    context.write = [&run](Stream stream, std::string_view bytes) {
      (stream == Stream::Output ? run.out : run.err) += bytes;
      return true;
    };
    context.fetch = [this](WebRequestCall& call, const RequestControl& control) {
      ++fetches;
      return fetch(call, control);
    };
    // The post's clock moves on with its waits as if they had been slept.
    context.post.wait = [&run](std::chrono::seconds pause) {
      run.waits.push_back(pause);
      run.waited += pause;
    };
    context.post.now = [&run] { return std::chrono::steady_clock::now() + run.waited; };
    context.post.signingTime = signingTime;
    context.drawPreview = draw;
    run.status = RunCommand(context);
    std::vector<std::string> all = secrets;
    all.insert(all.end(), {kSecret, kSigningSecret});
    for (const std::string& secret : all) {
      for (std::size_t at = 0; at + std::min<std::size_t>(8, secret.size()) <= secret.size();
           ++at) {
        const std::string piece = secret.substr(at, 8);
        EXPECT_EQ(run.err.find(piece), std::string::npos) << piece << " in " << run.err;
        EXPECT_EQ(run.out.find(piece), std::string::npos) << piece << " in " << run.out;
      }
    }
    return run;
  }

  TempDir dir;
  testnet::TestAuthority authority;
  RequestRoutine fetch = AnswerEveryFetch;
  // From here on every run keeps its ledger in one folder (XDG_STATE_HOME), which it returns.
  std::string ShareLedger() {
    sharedLedger = true;
    ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    return dir.File("state/tovrenic");
  }

  std::atomic<int> fetches = 0;  // every page fetch of every run
  int runs = 0;
  bool sharedLedger = false;
  std::function<std::chrono::system_clock::time_point()> wallClock;
  std::function<int(const std::vector<std::string>&)> runProgram;
  LocaleEncoding locale = LocaleEncoding("UTF-8");
  std::vector<std::string> secrets;  // beside kSecret and kSigningSecret, never to be shown
  std::function<std::int64_t()> signingTime;
  std::function<std::optional<std::string>(const Briefing&, std::string&)> draw;
};

inline std::string HookPath() {
  return std::string("/cgi-bin/webhook/send?key=") + kSecret + "&debug=1";
}

// HMAC-SHA256 and base64 as the platforms compute them, independently of the command's own.
inline std::string SignatureOf(const std::string& key, const std::string& message) {
  unsigned char digest[32];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
  unsigned char base64[64] = {};
  EVP_EncodeBlock(base64, digest, static_cast<int>(length));
  return reinterpret_cast<const char*>(base64);
}

inline std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A signed robot's receiver: DingTalk takes timestamp and sign in the query, Feishu in the body;
// each refuses a signature that does not match its secret, or a timestamp an hour off its clock.
class SignedRobot {
 public:
  SignedRobot(testnet::TestAuthority& authority, std::string secret, bool feishu)
      : server_(authority.Issue("IP:127.0.0.1")), secret_(std::move(secret)), feishu_(feishu) {
    server_.server().Post("/hook", [this](const httplib::Request& request,
                                          httplib::Response& response) {
      std::string timestamp;
      std::string sign;
      if (feishu_) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_object() && body.contains("timestamp") && body.contains("sign")) {
          timestamp = body["timestamp"].get<std::string>();
          sign = body["sign"].get<std::string>();
        }
      } else {
        timestamp = request.get_param_value("timestamp");
        sign = request.get_param_value("sign");  // URL-decoded by the server
      }
      const std::string expected = feishu_ ? SignatureOf(timestamp + "\n" + secret_, "")
                                           : SignatureOf(secret_, timestamp + "\n" + secret_);
      std::int64_t milliseconds = timestamp.empty() ? 0 : std::stoll(timestamp);
      if (feishu_) milliseconds *= 1000;
      const bool inTime = std::llabs(milliseconds - NowMilliseconds()) < 3600 * 1000;
      std::lock_guard lock(mutex_);
      signatures_.push_back(sign);
      const bool fail = failFirst_ > 0;
      if (fail) --failFirst_;
      if (fail) {
        response.status = 500;
      } else if (sign.empty() || sign != expected || !inTime) {
        response.set_content(
            feishu_
                ? R"({"code":19021,"msg":"sign match fail or timestamp is not within one hour from current time"})"
                : R"({"errcode":310000,"errmsg":"sign not match"})",
            "application/json");
      } else {
        response.set_content(feishu_ ? R"({"code":0,"msg":"success"})" : R"({"errcode":0})",
                             "application/json");
      }
    });
    server_.Start();
  }

  std::string Url() const { return server_.Url("/hook?access_token=" + std::string(kSecret)); }
  void FailFirst(int count) { failFirst_ = count; }
  std::vector<std::string> signatures() const {
    std::lock_guard lock(mutex_);
    return signatures_;
  }

 private:
  CertifiedServer server_;
  std::string secret_;
  bool feishu_;
  mutable std::mutex mutex_;
  int failFirst_ = 0;
  std::vector<std::string> signatures_;
};

// A receiver of several robots, each by its path, that records the text each was sent; /bad
// refuses every post.
class GroupReceiver {
 public:
  explicit GroupReceiver(testnet::TestAuthority& authority)
      : server_(authority.Issue("IP:127.0.0.1")) {
    server_.server().Post(
        R"(/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
          const std::string path = request.matches[1];
          if (path == "bad") {
            response.set_content(R"({"errcode":93000,"errmsg":"invalid webhook url"})",
                                 "application/json");
            return;
          }
          const auto body = nlohmann::json::parse(request.body);
          std::lock_guard lock(mutex_);
          texts_[path] += body.contains("text") && body["text"].is_object()
                              ? body["text"]["content"].get<std::string>()
                              : body["content"]["text"].get<std::string>();
          response.set_content(R"({"errcode":0,"code":0})", "application/json");
        });
    server_.Start();
  }

  std::string Url(const std::string& path) const {
    return server_.Url("/" + path + "?key=" + std::string(kSecret));
  }
  std::map<std::string, std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  std::size_t requests() const { return server_.requests().size(); }

 private:
  CertifiedServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> texts_;
};
}  // namespace tovrenic::posttest
