#include "scrapers/Briefing.h"

#include <deque>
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
  return std::move(RunBriefings({request}, fetching).front());
}

std::vector<BriefingRun> RunBriefings(const std::vector<BriefingRequest>& requests,
                                      const Fetching& fetching) {
  struct Block {
    Text key;
    Text text;
    std::vector<FetchRecord> fetches;
  };
  // A deque keeps each block in place while the next are made.
  std::deque<Block> weathers;
  std::deque<Block> newsBlocks;
  // The block of key, made by query the first time it is asked for.
  const auto blockOf = [&fetching](std::deque<Block>& blocks, const Text& key,
                                   const auto& query) -> const Block& {
    for (const Block& block : blocks) {
      if (block.key == key) return block;
    }
    Block& block = blocks.emplace_back();
    block.key = key;
    Fetching recorded = fetching;
    recorded.events.finished = [&block, &fetching](const FetchRecord& record) {
      block.fetches.push_back(record);
      if (fetching.events.finished) fetching.events.finished(record);
    };
    block.text = query(recorded).value_or(Text());
    return block;
  };
  std::vector<BriefingRun> runs;
  for (const BriefingRequest& request : requests) {
    const Text& town = request.town;
    const Block& weather = blockOf(weathers, town, [&town](const Fetching& recorded) {
      return QueryWeather([&town] { return town; }, recorded);
    });
    const Block& news = blockOf(newsBlocks, request.sectionPath, [&request](const Fetching& f) {
      return QueryNews(request.sectionPath, f);
    });
    BriefingRun& run = runs.emplace_back();
    run.briefing.weather = weather.text;
    run.briefing.news = news.text;
    if (request.message) run.briefing.dailyMessage = DailyMessageBlock(*request.message);
    run.fetches = weather.fetches;
    run.fetches.insert(run.fetches.end(), news.fetches.begin(), news.fetches.end());
  }
  return runs;
}

}  // namespace tovrenic
