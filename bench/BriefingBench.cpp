// The weather and news queries, fourteen fetches, against a local nginx over HTTPS that stands
// in for the two sites (one server each, each with the session cache sites keep), beside the
// same fourteen pages fetched by bare libcurl with a fresh handle and nothing shared, as any
// client does. Runs alternate, and every run of ours starts with empty shared caches, as a
// newly started program would. Once with TLS 1.2 forced, once with TLS 1.3.
//
// Then a run a person would feel: every chunk delayed 20 ms each way by a relay, and every name
// lookup answered after 20 ms, with and without the shared caches.
//
// Name lookups for the two sites' hosts are answered here (getaddrinfo is stood in for below),
// so the pages are fetched by their real host names, as the program asks for them.

#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/DelayRelay.h"
#include "bench/LocalSite.h"
#include "net/TestServers.h"
#include "scrapers/Queries.h"
#include "text/TextConversion.h"
#include "web/SharedCaches.h"

namespace {

std::atomic<int> lookupDelayMs{0};
std::atomic<int> lookups{0};

bool SiteHost(const char* name) {
  return name != nullptr &&
         (std::strcmp(name, "www.tianqi.com") == 0 || std::strcmp(name, "news.baidu.com") == 0);
}

}  // namespace

// The resolver stand-in: the two sites' hosts are 127.0.0.1, after the lookup delay; every
// other name goes to the system's resolver.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (!SiteHost(node)) return real(node, service, hints, result);
  ++lookups;
  std::this_thread::sleep_for(std::chrono::milliseconds(lookupDelayMs.load()));
  return real("127.0.0.1", service, hints, result);
}

namespace tovrenic::bench {
namespace {

using Clock = std::chrono::steady_clock;
using testnet::NginxServer;
using testnet::TempDir;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// One nginx per site, serving its page for every path, over the given TLS version only.
class Sites {
 public:
  explicit Sites(const std::string& protocol) {
    std::ofstream(pages_.File("weather"), std::ios::binary) << WeatherPage();
    std::ofstream(pages_.File("news"), std::ios::binary) << NewsPageGbk();
    const std::string tls = "ssl_protocols " + protocol + "; ssl_session_cache shared:site:1m; ";
    const std::string root = "root " + pages_.path() + "; ";
    weather_ =
        std::make_unique<NginxServer>(tls + root + "location / { try_files /weather =404; }", "");
    news_ = std::make_unique<NginxServer>(tls + root + "location / { try_files /news =404; }", "");
  }
  bool running() const { return weather_->running() && news_->running(); }
  int weatherPort() const { return weather_->httpsPort(); }
  int newsPort() const { return news_->httpsPort(); }
  // The requests in both sites' logs that resumed a TLS session.
  int Resumed() const {
    int resumed = 0;
    for (const NginxServer* site : {weather_.get(), news_.get()}) {
      std::istringstream log(site->accessLog());
      std::string method, path, status, connection, reused, protocol;
      while (log >> method >> path >> status >> connection >> reused >> protocol) {
        resumed += reused == "r" ? 1 : 0;
      }
    }
    return resumed;
  }
  // nginx writes a request's line once it has answered, so the last one may lag the client.
  void WaitForRequests(int count) const {
    for (int i = 0; i < 500 && Requests() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int Requests() const {
    int count = 0;
    for (const NginxServer* site : {weather_.get(), news_.get()}) {
      const std::string log = site->accessLog();
      count += static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
    return count;
  }

 private:
  TempDir pages_;
  std::unique_ptr<NginxServer> weather_;
  std::unique_ptr<NginxServer> news_;
};

// The sites' own URLs with the local ports in them.
struct Ports {
  int weather;
  int news;
  std::string Url(const std::string& siteUrl) const {
    const bool weatherSite = siteUrl.find("www.tianqi.com") != std::string::npos;
    const std::string host = weatherSite ? "www.tianqi.com" : "news.baidu.com";
    const std::size_t path = siteUrl.find('/', siteUrl.find(host));
    return "https://" + host + ":" + std::to_string(weatherSite ? weather : news) +
           (path == std::string::npos ? "/" : siteUrl.substr(path));
  }
};

// Our fourteen fetches, starting from empty caches (or with none at all).
double OurRun(const Ports& ports, bool shared) {
  SharedCaches::ResetForTesting(shared);
  Fetching fetching;
  fetching.request = [&ports](WebRequestCall& call, const RequestControl& control) {
    call.url = Text(ports.Url(call.url.str()));
    return WebRequest(call, control);
  };
  const Text town = Utf16StringToText(u"北京");
  const auto start = Clock::now();
  QueryWeather([&town] { return town; }, fetching);
  const std::optional<Text> news = QueryNews(Text(kDomesticNews), fetching);
  const double ms = MillisecondsSince(start);
  if (!news || news->size() < 100) {
    std::fprintf(stderr, "briefing: the news block came out empty\n");
    std::exit(1);
  }
  return ms;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

// The floor: fourteen GETs, each on a fresh handle with nothing shared.
double BareRun(const Ports& ports) {
  const std::string weather = ports.Url(WeatherRootUrl().str() + "beijing");
  const std::string news = ports.Url(std::string(kNewsRootUrl) + kDomesticNews);
  const auto start = Clock::now();
  for (int i = 0; i < 14; ++i) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, (i < 5 ? weather : news).c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  }
  return MillisecondsSince(start);
}

void LoopbackRun(const std::string& protocol, int runs) {
  Sites sites(protocol);
  if (!sites.running()) {
    std::fprintf(stderr, "briefing: nginx could not be started\n");
    std::exit(1);
  }
  const Ports ports{sites.weatherPort(), sites.newsPort()};
  OurRun(ports, true);  // warm up the pages and the server
  BareRun(ports);
  sites.WaitForRequests(28);
  const int before = sites.Resumed();
  OurRun(ports, true);
  sites.WaitForRequests(42);
  const int resumed = sites.Resumed() - before;
  const int requests = sites.Requests() - 28;
  std::vector<double> ours, bare;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(OurRun(ports, true));
    bare.push_back(BareRun(ports));
  }
  const double o = Median(ours), b = Median(bare);
  std::printf(
      "briefing %s: weather + news queries %.1f ms vs 14 bare libcurl fetches %.1f ms = "
      "%.2fx (goal <= 0.75x); resumed handshakes %d of %d (goal 12)\n",
      protocol.c_str(), o, b, o / b, resumed, requests);
}

void LatencyRun(int runs) {
  Sites sites("TLSv1.2");
  const DelayRelay weather(sites.weatherPort(), std::chrono::milliseconds(20));
  const DelayRelay news(sites.newsPort(), std::chrono::milliseconds(20));
  const Ports ports{weather.port(), news.port()};
  lookupDelayMs = 20;
  std::vector<double> with, without;
  int lookupsWith = 0, lookupsWithout = 0;
  for (int i = 0; i < runs; ++i) {
    lookups = 0;
    with.push_back(OurRun(ports, true));
    lookupsWith = lookups.exchange(0);
    without.push_back(OurRun(ports, false));
    lookupsWithout = lookups.exchange(0);
  }
  lookupDelayMs = 0;
  const double w = Median(with), wo = Median(without);
  std::printf(
      "briefing over a 40 ms round trip with 20 ms lookups (TLS 1.2): %.0f ms with the "
      "shared caches vs %.0f ms without = %.2fx; name lookups %d vs %d\n",
      w, wo, w / wo, lookupsWith, lookupsWithout);
}

}  // namespace
}  // namespace tovrenic::bench

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
  tovrenic::bench::LoopbackRun("TLSv1.2", runs);
  tovrenic::bench::LoopbackRun("TLSv1.3", runs);
  tovrenic::bench::LatencyRun(std::max(3, runs / 8));
  tovrenic::SharedCaches::ResetForTesting(true);
  curl_global_cleanup();
}
