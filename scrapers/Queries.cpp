#include "scrapers/Queries.h"

#include <array>
#include <string>
#include <utility>

#include "scrapers/Pinyin.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"

namespace tovrenic {
namespace {

// GBK text of a literal written in the source's own encoding.
Text Gbk(std::u16string_view text) {
  return Utf16StringToText(text);
}

struct WeatherField {
  const char* name;
  Text left;
  Text right;
};

// Heading, week text, now value, condition and range span, one per fetch, in fetch order.
const std::array<WeatherField, kWeatherFetches>& WeatherFields() {
  static const std::array<WeatherField, kWeatherFetches> fields = {{
      {"heading", WeatherHeadingMarker(), Gbk(u"天气预报")},
      {"week text", Text("d class=\"week\">"), Text("</dd")},
      {"now value", Text("class=\"now\"><b>"), Text("</b><i")},
      {"condition", Text("<span><b>"), Text("</b")},
      {"range span", Text("<span><b>"), Text("</span>")},
  }};
  return fields;
}

Text NewsMarker(int n) {
  return Text("&amp;a=2&pn=" + std::to_string(n) + "\" target=\"_blank\">");
}

}  // namespace

Text WeatherRootUrl() {
  return Text(std::string("https://") + kWeatherHost + "/");
}

Text WeatherHeadingMarker() {
  return ConcatText(Text("<meta content=\""), Gbk(u"天气网（"), Text(kWeatherHost), Gbk(u"）"));
}

std::optional<Text> QueryWeather(const TownSource& town, const Fetching& fetching) {
  std::array<Text, kWeatherFetches> field;
  Text range;
  for (std::size_t k = 0; k < field.size(); ++k) {
    if (fetching.Cancelled()) return std::nullopt;
    const Text url = ConcatText(WeatherRootUrl(), TownToPinyinPath(town()));
    PageFetch fetch(fetching, kFirstWeatherFetch + static_cast<int>(k), url);
    const WeatherField& cut = WeatherFields()[k];
    field[k] = fetch.CutField(fetch.page(), cut.left, cut.right, cut.name);
    // The range takes no fetch of its own: it comes from the range span, fetch 5's field.
    if (k + 1 == field.size()) {
      range = fetch.CutField(field[k], Text("b>"), Gbk(u"℃"), "range", "range span");
    }
    fetch.Finish();
  }
  if (fetching.Cancelled()) return std::nullopt;
  static const Text kMorning = Gbk(u"早报\r\n");
  static const Text kAverage = Gbk(u"\r\n平均气温：");
  static const Text kDegreeBlank = Gbk(u"℃ ");
  static const Text kLowHigh = Gbk(u"\r\n最低最高：");
  static const Text kEnd = Gbk(u"℃\r\n━━━━━━━━━━━━━━\r\n");
  return ConcatText(field[0], kMorning, field[1], kAverage, field[2], kDegreeBlank, field[3],
                    kLowHigh, range, kEnd);
}

std::optional<Text> QueryNews(const Text& sectionPath, const Fetching& fetching) {
  const Text url = ConcatText(Text(kNewsRootUrl), sectionPath);
  Text block;
  for (int n = 1; n <= kNewsFetches; ++n) {
    if (fetching.Cancelled()) return std::nullopt;
    PageFetch fetch(fetching, kFirstNewsFetch + n - 1, url);
    const Text headline = fetch.CutField(fetch.page(), NewsMarker(n), Text("</a></li>"),
                                         "headline " + std::to_string(n));
    fetch.Finish();
    block = ConcatText(std::move(block), Text(n == 1 ? "" : "\r\n"), Text(std::to_string(n) + "."),
                       headline);
  }
  if (fetching.Cancelled()) return std::nullopt;
  return ConcatText(std::move(block), Text("\r\n"));
}

}  // namespace tovrenic
