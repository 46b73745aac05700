#pragma once

// How the briefing's queries fetch their pages, and what each fetch tells. A query fetches
// through the request routine it is given, under the control of whoever runs it, and reports
// every fetch as it goes: one stream of records, from the fetch's URL to the fields cut from its
// page, that the command's diagnostics and progress line are made from and any front end may
// show.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "text/Text.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"
#include "web/WebRequest.h"

namespace tovrenic {

// The fetches of one briefing: the weather query's five, then the news query's nine. A fetch
// keeps its number in the briefing whichever query runs alone: weather 1 to 5, news 6 to 14.
inline constexpr int kWeatherFetches = 5;
inline constexpr int kNewsFetches = 9;
inline constexpr int kBriefingFetches = kWeatherFetches + kNewsFetches;
inline constexpr int kFirstWeatherFetch = 1;
inline constexpr int kFirstNewsFetch = kFirstWeatherFetch + kWeatherFetches;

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
  std::string name;    // "heading", "week text", ..., "range", "headline 1" ... "headline 9"
  std::string source;  // what was searched: "page", or "range span" for the range
  bool sourceEmpty = false;
  Text leftMarker{};
  Text rightMarker{};
  FieldOutcome outcome = FieldOutcome::Found;
  std::size_t cutFrom = 0;  // the length between the markers when the field was cut, else 0
};

// One fetch, once everything about it is known.
struct FetchRecord {
  int number = 0;  // in the briefing: 1 to kBriefingFetches
  Text url;
  Text statusText;  // as the request routine wrote it: the status code and reason, or a failure
  std::string failureReason;  // the system's words for why no response came, or empty
  RequestFailure failure = RequestFailure::kNone;
  int statusCode = 0;
  std::size_t bytes = 0;
  bool failed = false;              // no response came, or none was asked for
  bool givenUp = false;             // the query's control stopped it while it was under way
  bool notMade = false;             // the query's deadline had passed before it
  std::vector<FieldReport> fields;  // every field cut from its page, in the order cut

  // A field came out empty, or was cut at kFieldLimit: the page is not what it was.
  bool AnyFieldEmptyOrCut() const;
};

// Told when a fetch starts, and when it is finished: its fields cut (for the weather's fifth
// fetch the range too), before the next fetch starts.
struct FetchEvents {
  std::function<void(int number, const Text& url)> started;
  std::function<void(const FetchRecord&)> finished;
};

// How a query fetches: the routine, the control of the query's requests (its cancel token, how
// its transfers wait, its pending messages), and who hears of each fetch.
struct Fetching {
  RequestRoutine request = DefaultRequest;
  RequestControl control;
  FetchEvents events;

  // The query is abandoned: it writes nothing.
  bool Cancelled() const { return control.cancel != nullptr && control.cancel->CancelRequested(); }
};

// One fetch of a query: started and made (unless the deadline has passed) when constructed,
// its fields cut from the page, then finished.
class PageFetch {
 public:
  PageFetch(const Fetching& fetching, int number, const Text& url);
  PageFetch(const PageFetch&) = delete;
  PageFetch& operator=(const PageFetch&) = delete;

  const Text& page() const { return page_; }

  // The field between the first left marker in source and the first right marker behind it,
  // as TextBetween gives it (the markers hold no quote placeholder), but cut at kFieldLimit;
  // the record says how it came out.
  Text CutField(const Text& source, const Text& left, const Text& right, std::string name,
                std::string sourceName = "page");

  // Tells the events that the fetch is finished.
  void Finish();

 private:
  const Fetching& fetching_;
  FetchRecord record_;
  Text page_;
};

}  // namespace tovrenic
