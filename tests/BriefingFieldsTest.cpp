// The fetch records of the briefing queries: why each field came out empty, reported against
// the fetch whose page it was cut from, without changing the blocks the queries give.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scrapers/Queries.h"
#include "tests/TextPrinters.h"
#include "text/TextConversion.h"

namespace tovrenic {
namespace {

const TownSource kBeijing = [] { return Gbk(u"北京"); };

// Fetch k gets page k (the last one again when they run out).
RequestRoutine Pages(std::vector<Text> pages) {
  auto calls = std::make_shared<std::size_t>(0);
  return [pages = std::move(pages), calls](WebRequestCall&, const RequestControl&) {
    return pages[std::min((*calls)++, pages.size() - 1)];
  };
}

struct Seen {
  int fetch;
  std::string name;
  FieldOutcome outcome;
  bool sourceEmpty;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.fetch << " " << seen.name << " " << static_cast<int>(seen.outcome)
       << (seen.sourceEmpty ? " source empty" : "");
}

// Every field of every finished fetch, in the order they were cut.
struct Recorder {
  std::vector<Seen> seen;
  std::vector<FieldReport> reports;
  std::vector<FetchRecord> records;

  Fetching fetching(std::vector<Text> pages) {
    Fetching fetching;
    fetching.request = Pages(std::move(pages));
    fetching.events.finished = [this](const FetchRecord& record) {
      records.push_back(record);
      for (const FieldReport& r : record.fields) {
        seen.push_back({record.number, r.name, r.outcome, r.sourceEmpty});
        reports.push_back(r);
      }
    };
    return fetching;
  }
};

using enum FieldOutcome;

TEST(BriefingFields, EachWeatherFieldSaysWhichMarkerItsPageLacked) {
  const std::vector<Text> pages = {
      Gbk(u"<meta content=\"天气网（www.tianqi.com）北京天气预报"),  // found
      Text("<dd class=\"weak\">x</dd>"),                             // left marker missing
      Text("<p class=\"now\"><b></b><i>"),                           // found, nothing between
      Text("<span><b>fine</B>"),                                     // right marker missing
      Gbk(u"<span><b>晴</b>-9 ~ 3℃</span>"),                         // range span and range
  };
  Recorder recorder;
  QueryWeather(kBeijing, recorder.fetching(pages));
  EXPECT_EQ(recorder.seen, (std::vector<Seen>{{1, "heading", Found, false},
                                              {2, "week text", LeftMarkerMissing, false},
                                              {3, "now value", FoundEmpty, false},
                                              {4, "condition", RightMarkerMissing, false},
                                              {5, "range span", Found, false},
                                              {5, "range", Found, false}}));
  // The markers reported are the ones searched for.
  EXPECT_EQ(recorder.reports[1].leftMarker, Text("d class=\"week\">"));
  EXPECT_EQ(recorder.reports[3].rightMarker, Text("</b"));
  EXPECT_EQ(recorder.records[4].fields.size(), 2u);  // the range with the range span
}

TEST(BriefingFields, TheRangeIsCutFromTheRangeSpanNotThePage) {
  struct Case {
    const char* what;
    Text page;
    std::vector<Seen> fetch5;
  };
  const Case cases[] = {
      {"no </span>: the range has nothing to search",
       Gbk(u"<span><b>晴</b>-9 ~ 3℃"),
       {{5, "range span", RightMarkerMissing, false}, {5, "range", LeftMarkerMissing, true}}},
      {"a span without b>",
       Gbk(u"<span><b>-9 ~ 3℃</span>"),
       {{5, "range span", Found, false}, {5, "range", LeftMarkerMissing, false}}},
      {"a span without ℃",
       Text("<span><b>x</b>-9 ~ 3</span>"),
       {{5, "range span", Found, false}, {5, "range", RightMarkerMissing, false}}},
      {"a failed fetch",
       Text(),
       {{5, "range span", LeftMarkerMissing, true}, {5, "range", LeftMarkerMissing, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    QueryWeather(kBeijing, recorder.fetching({c.page}));
    ASSERT_EQ(recorder.seen.size(), 6u);
    EXPECT_EQ(std::vector<Seen>(recorder.seen.begin() + 4, recorder.seen.end()), c.fetch5);
  }
  Recorder recorder;
  QueryWeather(kBeijing, recorder.fetching({Text()}));
  EXPECT_EQ(recorder.reports[5].source, "range span");
  EXPECT_EQ(recorder.reports[5].rightMarker, Gbk(u"℃"));
}

TEST(BriefingFields, HeadlinesAreReportedAgainstTheirOwnFetch) {
  // Fetch 2 lacks every marker, fetch 3 has its marker but no end; the rest have all nine.
  Text full;
  for (int n = 1; n <= 9; ++n) {
    full += Text("&amp;a=2&pn=" + std::to_string(n) + "\" target=\"_blank\">h</a></li>");
  }
  Recorder recorder;
  QueryNews(Text(kDomesticNews),
            recorder.fetching({full, Text("<html>moved</html>"),
                               Text("&amp;a=2&pn=3\" target=\"_blank\">h"), full}));
  ASSERT_EQ(recorder.seen.size(), 9u);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const FieldOutcome expected = n == 2 ? LeftMarkerMissing : n == 3 ? RightMarkerMissing : Found;
    // News fetches keep their number in the briefing: 6 to 14.
    EXPECT_EQ(recorder.seen[n - 1],
              (Seen{kFirstNewsFetch + n - 1, "headline " + std::to_string(n), expected, false}));
  }
}

// A field longer than the limit is cut on a character boundary, and the record says how long
// it was; the limit itself and less stay whole.
TEST(BriefingFields, AFieldOverTheLimitIsCutOnACharacterBoundary) {
  const std::string marker = "&amp;a=2&pn=1\" target=\"_blank\">";
  const std::string han = "\xB1\xB1";  // 北
  struct Case {
    const char* what;
    std::string headline;
    std::string kept;
  };
  const std::string limit(kFieldLimit, 'a');
  const Case cases[] = {
      {"exactly the limit", limit, limit},
      {"one byte more", limit + "b", limit},
      {"a character across the limit", std::string(kFieldLimit - 1, 'a') + han,
       std::string(kFieldLimit - 1, 'a')},
      {"characters up to the limit", "a" + han + std::string(kFieldLimit - 3, 'c') + han,
       "a" + han + std::string(kFieldLimit - 3, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Text page(marker + c.headline + "</a></li>");
    Recorder recorder;
    const std::optional<Text> block = QueryNews(Text(kDomesticNews), recorder.fetching({page}));
    ASSERT_TRUE(block);
    const std::string& bytes = block->str();
    ASSERT_EQ(bytes.rfind("1.", 0), 0u);
    EXPECT_TRUE(bytes.compare(2, c.kept.size() + 4, c.kept + "\r\n2.") == 0);
    const FieldReport& headline = recorder.reports.front();
    EXPECT_EQ(headline.outcome, FieldOutcome::Found);
    EXPECT_EQ(headline.cutFrom, c.kept == c.headline ? 0 : c.headline.size());
  }
}

}  // namespace
}  // namespace tovrenic
