#pragma once

// The briefing as a value: its three blocks, which a window shows in its three panels and the
// report joins in this order, and one whole run of it, as the command makes it.

#include <optional>
#include <vector>

#include "scrapers/Fetching.h"
#include "text/Text.h"

namespace tovrenic {

// The three blocks, by the panel that shows each.
enum class Panel { Weather, News, DailyMessage };

struct Briefing {
  Text weather;
  Text news;
  Text dailyMessage;

  Text& block(Panel panel);
  const Text& block(Panel panel) const;
};

// Fourteen heavy horizontal lines, CR LF, 每日寄语, CR LF: the 40 GBK bytes that open the
// daily-message block.
extern const Text kDailyMessageHeader;

// The daily-message block: the header followed by the message exactly as typed.
Text DailyMessageBlock(const Text& message);

// The report: the weather, news and daily-message blocks joined with nothing between them.
Text JoinReport(const Briefing& briefing);

// What a whole briefing is made from, in GBK.
struct BriefingRequest {
  Text town;
  Text sectionPath;
  std::optional<Text> message;  // with line breaks as CR LF; no daily-message block without
};

struct BriefingRun {
  Briefing briefing;
  std::vector<FetchRecord> fetches;  // every fetch, in order; kBriefingFetches unless cancelled
};

// The weather query, then the news query, then the daily-message block when there is a message.
// The fetching's events hear of every fetch as it goes. Past the control's deadline the fetch
// under way is given up and the ones still to come are not made; the blocks are made with what
// came all the same. A cancelled query leaves its block empty.
BriefingRun RunBriefing(const BriefingRequest& request, const Fetching& fetching = {});

// Several briefings at once, as many groups get them: each town's weather query and each news
// section's query is made once, in the order the requests first name them, whatever the number
// of briefings that use it. Each run holds the fetches its blocks came from.
std::vector<BriefingRun> RunBriefings(const std::vector<BriefingRequest>& requests,
                                      const Fetching& fetching = {});

}  // namespace tovrenic
