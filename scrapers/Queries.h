#pragma once

// The weather and news queries: pure functions of where the town comes from and how to fetch,
// each giving its block, or nothing when its query was cancelled.

#include <functional>
#include <optional>

#include "scrapers/Fetching.h"
#include "text/Text.h"

namespace tovrenic {

// The weather site's host: it names the weather root URL and the page heading's marker alike.
inline constexpr char kWeatherHost[] = "www.tianqi.com";
inline constexpr char kNewsRootUrl[] = "https://news.baidu.com";

// The section paths of the three news buttons.
inline constexpr char kDomesticNews[] = "/guonei";
inline constexpr char kWorldNews[] = "/guoji";
inline constexpr char kFinanceNews[] = "/finance";

Text WeatherRootUrl();
Text WeatherHeadingMarker();

// Where the town comes from: read afresh before every one of the weather query's fetches, so
// that a town edited while the query runs takes effect from the next fetch on.
using TownSource = std::function<Text()>;

// Five fetches of the town's weather page, one field from each, then the five-line weather
// block. The range, cut from the range span, is a field of fetch 5.
std::optional<Text> QueryWeather(const TownSource& town, const Fetching& fetching = {});

// Nine fetches of one news section page, headline N from fetch N, then the nine numbered lines.
std::optional<Text> QueryNews(const Text& sectionPath, const Fetching& fetching = {});

}  // namespace tovrenic
