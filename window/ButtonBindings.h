#pragma once

// What each button of the window runs when clicked, for every front end. A front end takes it
// for its window type W, whose own namespace has RunQuery(W&, query), PreviewDailyMessage(W&),
// WriteReportFile(const W&) and CopyReport(const W&) (found through W), and hands over its
// placeholder notice.

#include <optional>

#include "scrapers/Briefing.h"
#include "scrapers/Queries.h"

namespace tovrenic {

template <typename W>
struct ButtonBinding {
  const char* button;
  void (*run)(W& window);
};

// The town is read from its box before each of the five fetches.
template <typename W>
void RunWeatherQuery(W& window) {
  RunQuery(window, [&window](const Fetching& fetching) {
    const std::optional<Text> block =
        QueryWeather([&window] { return window.townText(); }, fetching);
    if (block) window.setPanelText(Panel::Weather, *block);
  });
}

template <typename W>
void RunNewsQuery(W& window, const char* section) {
  RunQuery(window, [&window, section](const Fetching& fetching) {
    const std::optional<Text> block = QueryNews(Text(section), fetching);
    if (block) window.setPanelText(Panel::News, *block);
  });
}

template <typename W, void (*ShowPlaceholderNotice)()>
inline constexpr ButtonBinding<W> kButtonBindings[] = {
    {"按钮6", [](W& w) { RunWeatherQuery(w); }},
    {"按钮1", [](W& w) { RunNewsQuery(w, kDomesticNews); }},
    {"按钮2", [](W& w) { RunNewsQuery(w, kWorldNews); }},
    {"按钮3", [](W& w) { RunNewsQuery(w, kFinanceNews); }},
    {"按钮8", [](W&) { ShowPlaceholderNotice(); }},
    {"按钮7", [](W& w) { PreviewDailyMessage(w); }},
    {"按钮4", [](W& w) { WriteReportFile(w); }},
    {"按钮5", [](W& w) { CopyReport(w); }},
};

}  // namespace tovrenic
