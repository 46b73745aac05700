// The weather and news queries as pure functions of where the town comes from and how to fetch:
// no window, no form, a stand-in for the request routine.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scrapers/Briefing.h"
#include "scrapers/Queries.h"
#include "tests/TextPrinters.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"

namespace tovrenic {
namespace {

// Serves the pages in turn (the last one again when they run out) and records the URLs.
struct FakeSite {
  // Pages are served in order: fetch n gets pages[min(n, size) - 1]. With one page, every fetch
  // gets it. With five pages, fetch 3 gets pages[2], and a sixth fetch would get the last page
  // again.
  std::vector<Text> pages;
  // Each URL is pushed before the page is chosen, so the size of this list is the number of the
  // current fetch, counted from 1.
  std::vector<std::string> urls;
  // Called with that 1-based fetch number after the URL is recorded and before a page is returned,
  // so a change made here first shows in the next fetch.
  std::function<void(int call)> onFetch;

  Fetching fetching() {
    Fetching fetching;
    // The lambda holds this, so the FakeSite must outlive every query that uses the Fetching. The
    // RequestControl is ignored, so cancel and deadline handling is left to the queries
    // themselves.
    fetching.request = [this](WebRequestCall& call, const RequestControl&) {
      urls.push_back(call.url.str());
      if (onFetch) onFetch(static_cast<int>(urls.size()));
      // With no pages, every fetch gives an empty Text, as a failed request does.
      if (pages.empty()) return Text();
      return pages[std::min(urls.size(), pages.size()) - 1];
    };
    return fetching;
  }
};

// The town, with its reads counted.
struct Town {
  Text name = Gbk(u"石家庄");
  int reads = 0;
  // Each call of the source counts one read. The five-fetch weather test expects five reads, so
  // the town is read once for each fetch.
  TownSource source() {
    return [this] {
      ++reads;
      return name;
    };
  }
};

const Text kWeatherPage =
    Gbk(u"<html><head><meta content=\"天气网（www.tianqi.com）石家庄天气预报\"></head>"
        u"<dl><dd class=\"week\">2026年12月11日　星期五</dd></dl>"
        u"<p class=\"now\"><b>3</b><i>℃</i></p>"
        u"<span><b>晴</b>-4 ~ 6℃</span>");

// The end shared by every expected weather block: the degree sign after the range, then the rule
// line.
const Text kSkeletonTail = Gbk(u"℃\r\n━━━━━━━━━━━━━━\r\n");

class BriefingQueries : public ::testing::Test {
 protected:
  Town town;
  FakeSite site;
};

TEST_F(BriefingQueries, WeatherBlockTakesOneFieldFromEachOfFiveFetches) {
  site.pages = {kWeatherPage};
  EXPECT_EQ(QueryWeather(town.source(), site.fetching()),
            Gbk(u"石家庄早报\r\n2026年12月11日　星期五\r\n平均气温：3℃ 晴\r\n最低最高：-4 ~ 6" +
                std::u16string(u"℃\r\n━━━━━━━━━━━━━━\r\n")));
  EXPECT_EQ(site.urls, std::vector<std::string>(5, "https://www.tianqi.com/shijiazhuang"));
  EXPECT_EQ(town.reads, 5);
}

TEST_F(BriefingQueries, WeatherFieldsComeFromTheirOwnFetchOnly) {
  // Each page holds only the markers of one field; a field looked for in another copy would
  // come out empty.
  site.pages = {Gbk(u"<meta content=\"天气网（www.tianqi.com）A天气预报"),
                Text("d class=\"week\">B</dd"), Text("class=\"now\"><b>C</b><i"),
                Text("<span><b>D</b"), Text("<span><b>E</b>F")};
  // The degree sign closing the range goes into the fifth page only, so F can come from that fetch
  // alone.
  site.pages.back() += Gbk(u"℃</span>");
  EXPECT_EQ(QueryWeather(town.source(), site.fetching()),
            ConcatText(Gbk(u"A早报\r\nB\r\n平均气温：C℃ D\r\n最低最高：F"), kSkeletonTail));
}

// Each case serves one page to all five fetches. Whatever the page lacks, the block keeps its
// fixed labels and tail.
TEST_F(BriefingQueries, WeatherBlockIsWholeWhateverIsMissing) {
  struct Case {
    const char* what;
    Text page;
    Text block;
  };
  const Case cases[] = {
      {"every fetch fails", Text(),
       ConcatText(Gbk(u"早报\r\n\r\n平均气温：℃ \r\n最低最高："), kSkeletonTail)},
      {"no </span>: a condition but no range", Text("<span><b>X</b>1"),
       ConcatText(Gbk(u"早报\r\n\r\n平均气温：℃ X\r\n最低最高："), kSkeletonTail)},
      {"a range span without b>", Gbk(u"<span><b>Y</span>"),
       ConcatText(Gbk(u"早报\r\n\r\n平均气温：℃ \r\n最低最高："), kSkeletonTail)},
      {"an error page without the heading marker", Text("<h1>404</h1>"),
       ConcatText(Gbk(u"早报\r\n\r\n平均气温：℃ \r\n最低最高："), kSkeletonTail)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh FakeSite for each case, declared in the loop so that the Fetching's pointer to it
    // stays valid for the whole query.
    FakeSite pages;
    pages.pages = {c.page};
    EXPECT_EQ(QueryWeather(town.source(), pages.fetching()), c.block);
  }
}

TEST_F(BriefingQueries, WeatherUrlFollowsTheTownAsItIsTypedMeanwhile) {
  // The town starts empty and becomes 北京 during the second fetch. Fetches 1 and 2 therefore use an
  // empty path, and fetches 3 to 5 use the new town.
  town.name = Text();
  site.onFetch = [this](int call) {
    if (call == 2) town.name = Gbk(u"北京");
  };
  QueryWeather(town.source(), site.fetching());
  EXPECT_EQ(site.urls, (std::vector<std::string>{
                           "https://www.tianqi.com/", "https://www.tianqi.com/",
                           "https://www.tianqi.com/beijing", "https://www.tianqi.com/beijing",
                           "https://www.tianqi.com/beijing"}));
}

Text NewsPage(std::initializer_list<int> numbers) {
  Text page("<ul>");
  for (int n : numbers) {
    // Headline n links with pn=n. The expected block puts headline n on line n, whatever its place
    // in the page.
    page += Text("<li><a href=\"/x?t=1&amp;a=2&pn=" + std::to_string(n) + "\" target=\"_blank\">");
    page += Gbk(u"标题") + Text(std::to_string(n)) + Text("</a></li>");
  }
  return page;
}

TEST_F(BriefingQueries, NewsBlockNumbersNineHeadlinesFromNineFetches) {
  site.pages = {NewsPage({5, 3, 1, 4, 2})};  // the order in the page does not matter
  EXPECT_EQ(
      QueryNews(Text(kWorldNews), site.fetching()),
      Gbk(u"1.标题1\r\n2.标题2\r\n3.标题3\r\n4.标题4\r\n5.标题5\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  EXPECT_EQ(site.urls, std::vector<std::string>(9, "https://news.baidu.com/guoji"));
}

TEST_F(BriefingQueries, NewsHeadlinesStayAsCutAndEveryLineIsNumbered) {
  // The page holds only the tail of a link marker. The headline is cut as it stands, keeping its
  // CR LF, the tag and the unescaped &amp;.
  site.pages = {Text("&amp;a=2&pn=1\" target=\"_blank\">a\r\n<b>&amp;</b></a></li>")};
  EXPECT_EQ(QueryNews(Text(kDomesticNews), site.fetching()),
            Text("1.a\r\n<b>&amp;</b>\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  // No pages, so every fetch fails, yet the block still has all nine numbered lines.
  FakeSite failing;
  EXPECT_EQ(QueryNews(Text(kFinanceNews), failing.fetching()),
            Text("1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  EXPECT_EQ(failing.urls.front(), "https://news.baidu.com/finance");
}

// A cancelled query (the window closed) makes no more fetches and gives no block, so that the
// window's panel keeps its text.
TEST_F(BriefingQueries, CancellingAbandonsTheRemainingFetchesAndGivesNoBlock) {
  CancelToken token;
  Fetching fetching = site.fetching();
  fetching.control.cancel = &token;
  // The token is cancelled during the second fetch, so the weather query makes two of its five
  // fetches and returns nullopt.
  site.onFetch = [&token](int call) {
    if (call == 2) token.Cancel();
  };
  EXPECT_EQ(QueryWeather(town.source(), fetching), std::nullopt);
  EXPECT_EQ(site.urls.size(), 2u);

  // The token stays cancelled, so the news query on the same Fetching makes no fetch at all.
  site.urls.clear();
  EXPECT_EQ(QueryNews(Text(kDomesticNews), fetching), std::nullopt);
  EXPECT_TRUE(site.urls.empty());
}

// Past the deadline nothing is fetched, but the block is made with what came: the command
// writes its briefing all the same.
TEST_F(BriefingQueries, PastTheDeadlineNoFetchIsMadeAndTheBlockIsWhole) {
  // A deadline of now is already past. Unlike a cancel, it still yields a block, built from nine
  // empty results.
  CancelToken past(CancelToken::Clock::now());
  Fetching fetching = site.fetching();
  fetching.control.cancel = &past;
  std::vector<FetchRecord> records;
  // finished fires once for each fetch, made or not. Nine records, each with notMade set, show
  // that all nine were skipped.
  fetching.events.finished = [&records](const FetchRecord& record) { records.push_back(record); };
  EXPECT_EQ(QueryNews(Text(kDomesticNews), fetching),
            Text("1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  EXPECT_TRUE(site.urls.empty());
  ASSERT_EQ(records.size(), 9u);
  for (const FetchRecord& record : records) EXPECT_TRUE(record.notMade);
}

TEST(BriefingText, DailyMessageHeaderIsFortyGbkBytes) {
  std::string expected;
  // Fourteen two-byte pairs make 28 bytes. CR LF, the 8-byte heading and CR LF again bring the
  // total to 40.
  for (int i = 0; i < 14; ++i) expected += "\xA9\xA5";
  expected += "\r\n\xC3\xBF\xC8\xD5\xBC\xC4\xD3\xEF\r\n";  // 每日寄语
  EXPECT_EQ(kDailyMessageHeader.str(), expected);
  EXPECT_EQ(kDailyMessageHeader.size(), 40u);
  // An empty message gives the header alone. Any other message follows it byte for byte, with its
  // spaces and line break kept.
  EXPECT_EQ(DailyMessageBlock(Text()), kDailyMessageHeader);
  EXPECT_EQ(DailyMessageBlock(Text(" a\r\nb ")).str(), expected + " a\r\nb ");
}

TEST(BriefingText, BlocksJoinWithNothingBetween) {
  // Blocks are joined in the order weather, news, daily message. An empty block adds nothing, and
  // a default Briefing joins to an empty Text.
  Briefing briefing{Text("w\r\n"), Text("n\r\n"), Text("d")};
  EXPECT_EQ(JoinReport(briefing), Text("w\r\nn\r\nd"));
  briefing.block(Panel::News) = Text();
  EXPECT_EQ(JoinReport(briefing), Text("w\r\nd"));
  EXPECT_EQ(JoinReport({}), Text());
}

}  // namespace
}  // namespace tovrenic
