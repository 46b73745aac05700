#include "scrapers/Briefing.h"

#include <string>
#include <utility>

#include "scrapers/Queries.h"

namespace tovrenic {

Text& Briefing::block(Panel panel) {
  switch (panel) {
    case Panel::Weather:
      return weather;
    case Panel::News:
      return news;
    case Panel::DailyMessage:
      break;
  }
  return dailyMessage;
}

const Text& Briefing::block(Panel panel) const {
  return const_cast<Briefing&>(*this).block(panel);
}

const Text kDailyMessageHeader(
    "\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5"
    "\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5\xA9\xA5"
    "\r\n\xC3\xBF\xC8\xD5\xBC\xC4\xD3\xEF\r\n");

Text DailyMessageBlock(const Text& message) {
  return kDailyMessageHeader + message;
}

Text JoinReport(const Briefing& briefing) {
  std::string joined;
  joined.reserve(briefing.weather.size() + briefing.news.size() + briefing.dailyMessage.size());
  joined.append(briefing.weather.view())
      .append(briefing.news.view())
      .append(briefing.dailyMessage.view());
  return Text(std::move(joined));
}

BriefingRun RunBriefing(const BriefingRequest& request, const Fetching& fetching) {
  BriefingRun run;
  Fetching recorded = fetching;
  recorded.events.finished = [&run, &fetching](const FetchRecord& record) {
    run.fetches.push_back(record);
    if (fetching.events.finished) fetching.events.finished(record);
  };
  const Text& town = request.town;
  run.briefing.weather = QueryWeather([&town] { return town; }, recorded).value_or(Text());
  run.briefing.news = QueryNews(request.sectionPath, recorded).value_or(Text());
  if (request.message) run.briefing.dailyMessage = DailyMessageBlock(*request.message);
  return run;
}

}  // namespace tovrenic
