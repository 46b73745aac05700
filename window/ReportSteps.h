#pragma once

// What 预览 and 生成文本 do that no window system decides, for every front end: each front end
// reads its controls and shows the notice its own way.

#include <string>

#include "scrapers/Briefing.h"

namespace tovrenic {

// 预览: the daily-message panel shows the block of what is typed in 寄语1. W is a front end's
// window.
template <typename W>
void PreviewDailyMessage(W& window) {
  window.setPanelText(Panel::DailyMessage, DailyMessageBlock(window.dailyMessageInputText()));
}

// 生成文本: the report of the three panels written whole as wx.txt into the run directory, or
// the documents folder where the run directory is not the user's to write; the notice that says
// how it went. shownPath gives a path as the user reads it (decoded as the system names files).
std::u16string WriteReport(const Briefing& panels,
                           std::u16string (*shownPath)(const std::string& path));

}  // namespace tovrenic
