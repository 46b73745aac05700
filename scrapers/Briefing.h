#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "text/Text.h"

namespace tovrenic {

// The three preview panels of the window; the report joins them in this order.
enum class Panel { Weather, News, DailyMessage };

// What the briefing queries need of the window: the town typed in, and the panels.
class BriefingForm {
 public:
  virtual ~BriefingForm() = default;
  virtual Text townText() const = 0;
  virtual void setPanelText(Panel panel, const Text& text) = 0;
};

// The form held in memory, for the command-line tool (and tests): a town, and the panels the
// queries set. The reads of the town are counted.
class FormInMemory : public BriefingForm {
 public:
  FormInMemory() = default;
  explicit FormInMemory(Text townName) : town(std::move(townName)) {}
  Text townText() const override {
    ++townReads;
    return town;
  }
  void setPanelText(Panel panel, const Text& text) override { panels[panel] = text; }
  // The panel's text; empty when nothing set it.
  Text panelText(Panel panel) const {
    const auto it = panels.find(panel);
    return it == panels.end() ? Text() : it->second;
  }

  Text town;
  std::map<Panel, Text> panels;
  mutable int townReads = 0;
};

// Fetches one page and returns its text, empty after a failure.
using PageFetch = std::function<Text(const Text& url)>;

// The request routine with the URL alone.
Text FetchPage(const Text& url);

// How one field came out of the text it is cut from. A field is empty unless Found.
enum class FieldOutcome {
  Found,               // text between the two markers
  FoundEmpty,          // both markers there, nothing between them
  LeftMarkerMissing,   // the left marker is nowhere in the text
  RightMarkerMissing,  // the left marker is there, the right one not behind it
};

// A field longer than this is no headline or temperature but a page whose markers went astray:
// it is cut here, on a character boundary, so that what one query holds stays small whatever
// the pages hold.
inline constexpr std::size_t kFieldLimit = std::size_t{1} << 20;

struct FieldReport {
  int fetch = 0;       // the query's fetch (from 1) whose page the field comes from
  std::string name;    // "heading", "week text", ..., "range", "headline 1" ... "headline 9"
  std::string source;  // what was searched: "page", or "range span" for the range
  bool sourceEmpty = false;
  Text leftMarker{};
  Text rightMarker{};
  FieldOutcome outcome = FieldOutcome::Found;
  std::size_t cutFrom = 0;  // the length between the markers when the field was cut, else 0
};

// The length of the longest start of text, at most limit bytes, that ends on a character
// boundary: a byte of 0x80 or above and the byte after it are one character.
std::size_t CharacterBoundaryBefore(std::string_view text, std::size_t limit);

// Told about every field as it is cut, so that a caller can say which markers a changed page
// lacks. The queries work the same with or without one.
using FieldObserver = std::function<void(const FieldReport&)>;

// The weather site's host: it names the weather root URL and the page heading's marker alike.
inline constexpr char kWeatherHost[] = "www.tianqi.com";
inline constexpr char kNewsRootUrl[] = "https://news.baidu.com";

// The section paths of the three news buttons.
inline constexpr char kDomesticNews[] = "/guonei";
inline constexpr char kWorldNews[] = "/guoji";
inline constexpr char kFinanceNews[] = "/finance";

Text WeatherRootUrl();
Text WeatherHeadingMarker();

// How many pages each query fetches.
inline constexpr int kWeatherFetches = 5;
inline constexpr int kNewsFetches = 9;

// Five fetches of the town's weather page, one field from each, then the five-line weather
// block into the weather panel. The town is read before every fetch. The range, cut from the
// range span, counts as a field of fetch 5.
void QueryWeather(BriefingForm& form, const PageFetch& fetch = FetchPage,
                  const FieldObserver& observer = {});

// Nine fetches of one news section page, headline N from fetch N, then the nine numbered lines
// into the news panel.
void QueryNews(BriefingForm& form, const Text& sectionPath, const PageFetch& fetch = FetchPage,
               const FieldObserver& observer = {});

}  // namespace tovrenic
