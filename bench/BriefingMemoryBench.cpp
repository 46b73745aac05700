// tovrenic-briefing's peak memory over pages that a site gone wrong could send: fourteen pages
// of 255 MiB, just under the body limit, whose fields are each tens of MiB long. The command
// runs whole (RunCommand) in a child process, its fetches sent to a local nginx over HTTPS; the
// child's peak resident set is what the kernel counted for it.
//
// The weather page declares UTF-8, so each of its fetches also converts 255 MiB to GBK; the news
// page is GBK as it comes. Every field is cut at the field limit, so the briefing stays small.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "cli/Command.h"
#include "net/TestServers.h"
#include "scrapers/Queries.h"
#include "text/TextConversion.h"

namespace {

using tovrenic::testnet::NginxServer;
using tovrenic::testnet::TempDir;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kPageBytes = 255 * kMiB;
constexpr double kGoalMiB = 1536;

// Writes count bytes of filler, a MiB at a time.
void Fill(std::ofstream& out, std::size_t count) {
  static const std::string block(kMiB, 'x');
  for (; count >= block.size(); count -= block.size()) out << block;
  out << block.substr(0, count);
}

// The weather page with each of its five fields a fifth of the page long.
void WriteWeatherPage(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const std::string_view pieces[] = {
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">\n"
      "<meta content=\"天气网（www.tianqi.com）",
      "天气预报\">\n<dd class=\"week\">",
      "</dd>\n<p class=\"now\"><b>",
      "</b><i>℃</i></p><span><b>",
      "</b>",
      "℃</span>\n</html>\n"};
  std::size_t markup = 0;
  for (const std::string_view piece : pieces) markup += piece.size();
  const std::size_t field = (kPageBytes - markup) / 5;
  for (std::size_t i = 0; i < std::size(pieces); ++i) {
    out << pieces[i];
    if (i + 1 < std::size(pieces)) Fill(out, field);
  }
}

// The news page with nine headlines, each a ninth of the page long.
void WriteNewsPage(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const std::size_t field = kPageBytes / 9 - 64;
  for (int n = 1; n <= 9; ++n) {
    out << "<li><a href=\"/n?cmd=1&amp;a=2&pn=" << n << "\" target=\"_blank\">";
    Fill(out, field);
    out << "</a></li>\n";
  }
}

// Runs the command in a child with its fetches sent to origin; its exit status and peak memory.
std::pair<int, long> RunCommandInChild(const std::string& origin) {
  const pid_t child = ::fork();
  if (child == 0) {
    tovrenic::CommandContext context;
    context.arguments = {"--town", "北京", "--encoding", "utf-8"};
    context.write = [](tovrenic::Stream, std::string_view) { return true; };
    context.fetch = [&origin](tovrenic::WebRequestCall& call,
                              const tovrenic::RequestControl& control) {
      const bool weather = call.url.view().starts_with(tovrenic::WeatherRootUrl().view());
      call.url = tovrenic::Text(origin + (weather ? "/weather" : "/news"));
      return tovrenic::WebRequest(call, control);
    };
    ::_exit(tovrenic::RunCommand(context));
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {-1, 0};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

}  // namespace

int main() {
  const TempDir pages;
  WriteWeatherPage(pages.File("weather"));
  WriteNewsPage(pages.File("news"));
  const NginxServer site("root " + pages.path() + "; location / { try_files $uri =404; }", "");
  if (!site.running()) {
    std::fprintf(stderr, "briefing memory: nginx could not be started\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto [status, peakKiB] =
      RunCommandInChild("https://127.0.0.1:" + std::to_string(site.httpsPort()));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Exit status 3: every field was found, and cut at the limit.
  if (status != 3) {
    std::fprintf(stderr, "briefing memory: the command ended with exit status %d\n", status);
    return 1;
  }
  std::printf(
      "briefing memory: fourteen pages of 255 MiB, every field cut: peak RSS %.0f MiB in %.1f s "
      "(goal < %.0f MiB)\n",
      static_cast<double>(peakKiB) / 1024, seconds, kGoalMiB);
}
