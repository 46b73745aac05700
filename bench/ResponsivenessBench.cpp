// How responsive the window stays during a query: a 10 ms timer in the window records the
// longest gap between its ticks, from the click until the panel's new text has been laid out
// and painted. First a weather query against a site that takes 2 s for every page, and for
// comparison the same query with the transfers blocking the window's thread; then a news query
// whose nine headlines are each an unbroken run of 256 KiB, which the panel must not take
// seconds to lay out.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/Queries.h"
#include "bench/LocalSite.h"
#include "scrapers/Queries.h"
#include "web/WebRequest.h"

namespace {

struct Measurement {
  qint64 longestGap = 0;
  qint64 total = 0;
};

// The ticks go on for a while after the query, so that laying out and painting what it put in a
// panel counts as well.
constexpr int kAfterQueryMs = 500;

using Query = std::function<void(const tovrenic::Fetching&)>;

Measurement MeasureQuery(tovrenic::MainWindow& window, const Query& query) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  qint64 queryTime = 0;
  QTimer ticks;
  ticks.setInterval(10);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  QTimer::singleShot(0, &window, [&] {
    clock.start();
    ticks.start();
    tovrenic::RunQuery(window, query);
    queryTime = clock.elapsed();
    window.update();
    QTimer::singleShot(kAfterQueryMs, &window, [&] {
      ticks.stop();
      longest = std::max(longest, clock.elapsed() - last);
      QCoreApplication::quit();
    });
  });
  QCoreApplication::exec();
  return {longest, queryTime};
}

// The window's own fetching, with each site's URL sent to the local site; blocking, the
// transfers run on the window's thread, as in a frozen window.
tovrenic::Fetching FetchingFrom(const tovrenic::Fetching& window,
                                const tovrenic::bench::LocalSite& site, bool blocking = false) {
  tovrenic::Fetching fetching = window;
  fetching.request = [&site](tovrenic::WebRequestCall& call,
                             const tovrenic::RequestControl& control) {
    call.url = tovrenic::Text(site.LocalUrl(call.url.str()));
    return tovrenic::WebRequest(call, control);
  };
  if (blocking) fetching.control.transferWaiter = {};
  return fetching;
}

Query WeatherQuery(tovrenic::MainWindow& window, const tovrenic::bench::LocalSite& site,
                   bool blocking) {
  return [&window, &site, blocking](const tovrenic::Fetching& fetching) {
    const auto block = tovrenic::QueryWeather([&window] { return window.townText(); },
                                              FetchingFrom(fetching, site, blocking));
    if (block) window.setPanelText(tovrenic::Panel::Weather, *block);
  };
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tovrenic::ApplyApplicationLook();
  tovrenic::MainWindow window;
  window.show();
  const tovrenic::bench::LocalSite slowSite(std::chrono::seconds(2));

  const Measurement responsive = MeasureQuery(window, WeatherQuery(window, slowSite, false));
  const Measurement frozen = MeasureQuery(window, WeatherQuery(window, slowSite, true));
  std::printf(
      "responsiveness: longest gap between 10 ms ticks during a weather query of five "
      "2 s pages (%.1f s): %lld ms (goal <= 100 ms); with blocking transfers: %lld ms\n",
      static_cast<double>(responsive.total) / 1000, static_cast<long long>(responsive.longestGap),
      static_cast<long long>(frozen.longestGap));

  const tovrenic::bench::LocalSite fastSite;
  const Measurement unbroken = MeasureQuery(window, [&](const tovrenic::Fetching& fetching) {
    const auto block = tovrenic::QueryNews(tovrenic::Text(tovrenic::bench::kUnbrokenSection),
                                           FetchingFrom(fetching, fastSite));
    if (block) window.setPanelText(tovrenic::Panel::News, *block);
  });
  std::printf(
      "responsiveness: longest gap between 10 ms ticks during a news query of nine unbroken "
      "%zu KiB headlines (%.1f s): %lld ms (goal <= 100 ms); the panel holds %zu bytes\n",
      tovrenic::bench::kUnbrokenHeadlineBytes / 1024, static_cast<double>(unbroken.total) / 1000,
      static_cast<long long>(unbroken.longestGap), window.panelText(tovrenic::Panel::News).size());
  return 0;
}
