#pragma once

// What each button of the window runs when clicked, for every front end. A front end takes it
// for its window type W, whose own namespace has RunQuery(W&, query), WriteReportFile(const W&)
// and CopyReport(const W&) (found through W), and hands over its placeholder notice and how it
// shows a notice of its own words.

#include <optional>
#include <string>

#include "scrapers/Briefing.h"
#include "scrapers/Queries.h"
#include "web/RequestFailure.h"
#include "window/Notices.h"
#include "window/ReportSteps.h"

namespace tovrenic {

template <typename W>
struct ButtonBinding {
  const char* button;
  void (*run)(W& window);
};

// Whether any fetch of a query got an answer, and the first failure text when none did: the
// query's fetching with each finished fetch heard here too.
class AnswerWatch {
 public:
  explicit AnswerWatch(const Fetching& fetching) : fetching_(fetching) {
    fetching_.events.finished = [this, heard = fetching.events.finished](const FetchRecord& fetch) {
      if (fetch.givenUp || !NoResponse(fetch.failure)) answered_ = true;
      if (failure_.empty()) failure_ = fetch.statusText;
      fetched_ = true;
      if (heard) heard(fetch);
    };
  }
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  const Fetching& fetching() const { return fetching_; }
  // The failure text when every fetch went unanswered; nothing when one was answered.
  std::optional<Text> NoAnswer() const {
    if (!fetched_ || answered_) return std::nullopt;
    return failure_;
  }

 private:
  Fetching fetching_;
  bool fetched_ = false;
  bool answered_ = false;
  Text failure_;
};

// The town is read from its box before each of the five fetches. A query whose fetches all went
// unanswered writes its frame all the same, and says so.
template <typename W, void (*ShowNotice)(const std::u16string&)>
void RunWeatherQuery(W& window) {
  RunQuery(window, [&window](const Fetching& fetching) {
    const AnswerWatch watch(fetching);
    const std::optional<Text> block =
        QueryWeather([&window] { return window.townText(); }, watch.fetching());
    if (!block) return;
    window.setPanelText(Panel::Weather, *block);
    if (const std::optional<Text> failure = watch.NoAnswer()) {
      ShowNotice(NoAnswerNotice(Panel::Weather, *failure));
    }
  });
}

template <typename W, void (*ShowNotice)(const std::u16string&)>
void RunNewsQuery(W& window, const char* section) {
  RunQuery(window, [&window, section](const Fetching& fetching) {
    const AnswerWatch watch(fetching);
    const std::optional<Text> block = QueryNews(Text(section), watch.fetching());
    if (!block) return;
    window.setPanelText(Panel::News, *block);
    if (const std::optional<Text> failure = watch.NoAnswer()) {
      ShowNotice(NoAnswerNotice(Panel::News, *failure));
    }
  });
}

template <typename W, void (*ShowNotice)(const std::u16string&)>
inline constexpr ButtonBinding<W> kButtonBindings[] = {
    {"按钮6", [](W& w) { RunWeatherQuery<W, ShowNotice>(w); }},
    {"按钮1", [](W& w) { RunNewsQuery<W, ShowNotice>(w, kDomesticNews); }},
    {"按钮2", [](W& w) { RunNewsQuery<W, ShowNotice>(w, kWorldNews); }},
    {"按钮3", [](W& w) { RunNewsQuery<W, ShowNotice>(w, kFinanceNews); }},
    {"按钮8", [](W&) { ShowNotice(kPlaceholderNotice); }},
    {"按钮7", [](W& w) { PreviewDailyMessage(w); }},
    {"按钮4", [](W& w) { WriteReportFile(w); }},
    {"按钮5", [](W& w) { CopyReport(w); }},
};

}  // namespace tovrenic
