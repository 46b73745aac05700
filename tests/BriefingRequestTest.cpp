// The weather and news queries over the real request routine, as the window runs them, against a
// local HTTPS stand-in for the two sites: the fetch maps each site's URL onto the local server
// with the same path, so nothing needs root or a changed hosts file. The server records every
// request byte for byte.

#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/RawServer.h"
#include "scrapers/Queries.h"
#include "tests/WebRequestTestSupport.h"
#include "text/TextPrimitives.h"
#include "web/WebRequest.h"

namespace tovrenic {
namespace {

using namespace webtest;
using testnet::RawServer;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TOVRENIC_TEST_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixtures are kept in UTF-8; the news portal sends GBK.
std::string Utf8ToGbk(const std::string& utf8) {
  const std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open("GBK", "UTF-8"), iconv_close);
  if (converter.get() == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8;
  std::string out(2 * utf8.size(), '\0');
  char* inAt = in.data();
  char* outAt = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  if (iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
    return {};
  }
  out.resize(out.size() - outLeft);
  return out;
}

// The news block of the fixture's page.
const Text kGuoneiBlock =
    Gbk(u"1.全国冬季供暖工作有序推进\r\n2.多地迎来今冬首场降雪\r\n3.高铁新线开通运营\r\n"
        u"4.科技创新成果发布\r\n5.农业丰收数据出炉\r\n6.文化遗产保护新进展\r\n"
        u"7.城市更新项目启动\r\n8.体育赛事精彩纷呈\r\n9.健康生活小贴士\r\n");

class BriefingOverWebRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(weatherPage_.find("charset=\"utf-8\""), std::string::npos);
    ASSERT_NE(newsPage_.find("charset=gb2312"), std::string::npos);
    ASSERT_NE(newsPage_, ReadFixture("news-guonei.html"));  // converted, not UTF-8 any more
  }
  // How the queries fetch: a URL of either site goes to the local server with its path, and
  // through the real request routine with the URL alone.
  Fetching LocalFetching() {
    Fetching fetching;
    fetching.request = [this](WebRequestCall& call, const RequestControl& control) {
      const Text url = call.url;
      fetched_.push_back(url.str());
      for (const std::string& origin :
           {std::string("https://") + kWeatherHost, std::string(kNewsRootUrl)}) {
        if (url.view().substr(0, origin.size()) == origin) {
          call.url = Text(site_.Url(url.view().substr(origin.size())));
          return WebRequest(call, control);
        }
      }
      ADD_FAILURE() << "a URL of neither site: " << url.str();
      return Text();
    };
    return fetching;
  }

  // Every request the site got: a GET of path with the default header lines, count times.
  void ExpectRequests(const std::string& path, std::size_t count) const {
    const std::string expected =
        "GET " + path + " HTTP/1.1\r\n" + HostLine(site_.port()) + kDefaultLines + "\r\n";
    EXPECT_EQ(site_.requests(), std::vector<std::string>(count, expected));
  }

  const std::string weatherPage_ = ReadFixture("weather-beijing.html");
  const std::string newsPage_ = Utf8ToGbk(ReadFixture("news-guonei.html"));
  RawServer site_{testnet::AnswerEach([this](const std::string& request) {
                    const std::string line = FirstLine(request);
                    if (line == "GET /beijing HTTP/1.1") {
                      return Response("200 OK", "Content-Type: text/html\r\n", weatherPage_);
                    }
                    if (line == "GET /guonei HTTP/1.1") {
                      return Response("200 OK", "Content-Type: text/html\r\n", newsPage_);
                    }
                    return Response("404 Not Found", "", "no such page");
                  }),
                  true};
  std::vector<std::string> fetched_;
};

TEST_F(BriefingOverWebRequest, WeatherBlockFromFiveFetchesOfAUtf8Page) {
  const std::optional<Text> block = QueryWeather([] { return Gbk(u"北京"); }, LocalFetching());
  EXPECT_EQ(fetched_, std::vector<std::string>(5, "https://www.tianqi.com/beijing"));
  ExpectRequests("/beijing", 5);
  // The heading's and the range's markers are GBK: they match only in the converted page.
  EXPECT_EQ(block, Gbk(u"北京早报\r\n"
                       u"2026年12月11日　星期五\r\n"
                       u"平均气温：-2℃ 晴\r\n"
                       u"最低最高：-9 ~ 3℃\r\n"
                       u"━━━━━━━━━━━━━━\r\n"));
}

TEST_F(BriefingOverWebRequest, NewsBlockFromNineFetchesOfAGbkPage) {
  const std::optional<Text> block = QueryNews(Text(kDomesticNews), LocalFetching());
  EXPECT_EQ(fetched_, std::vector<std::string>(9, "https://news.baidu.com/guonei"));
  ExpectRequests("/guonei", 9);
  EXPECT_EQ(block, kGuoneiBlock);
}

// Two queries in one process, each with its own cancel token, as the window's nested clicks or
// two front ends run them. The first hangs on a silent server and is cancelled; the second is
// half-way through its nine fetches then, and ends with its whole block.
TEST_F(BriefingOverWebRequest, CancellingOneQueryLeavesTheOther) {
  std::promise<void> firstArrived;
  RawServer silent([&firstArrived](RawServer::Connection& connection) {
    connection.ReadRequest();
    firstArrived.set_value();
    connection.Wait(std::chrono::minutes(1));
  });
  CancelToken firstToken;
  Fetching first;
  first.control.cancel = &firstToken;
  int firstFetches = 0;
  first.request = [&](WebRequestCall& call, const RequestControl& control) {
    ++firstFetches;
    call.url = Text(silent.Url("/guonei"));
    return WebRequest(call, control);
  };

  CancelToken secondToken;
  Fetching second = LocalFetching();
  second.control.cancel = &secondToken;
  std::promise<void> firstEnded;
  std::shared_future<void> firstEnd = firstEnded.get_future().share();
  const RequestRoutine local = second.request;
  second.request = [&](WebRequestCall& call, const RequestControl& control) {
    if (fetched_.size() == 4) firstEnd.wait_for(std::chrono::seconds(30));
    return local(call, control);
  };

  auto firstBlock =
      std::async(std::launch::async, [&] { return QueryNews(Text(kWorldNews), first); });
  auto secondBlock =
      std::async(std::launch::async, [&] { return QueryNews(Text(kDomesticNews), second); });
  ASSERT_EQ(firstArrived.get_future().wait_for(std::chrono::seconds(20)),
            std::future_status::ready);
  firstToken.Cancel();
  EXPECT_EQ(firstBlock.get(), std::nullopt);
  EXPECT_EQ(firstFetches, 1);
  firstEnded.set_value();

  const std::optional<Text> block = secondBlock.get();
  EXPECT_EQ(block, kGuoneiBlock);
  EXPECT_EQ(fetched_.size(), 9u);
  EXPECT_FALSE(secondToken.StopRequested());
}

}  // namespace
}  // namespace tovrenic
