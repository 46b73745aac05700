#pragma once

// The chat-screen preview as a picture: the window itself, built and drawn without being shown,
// its panels holding a briefing's blocks, and the picture box with the panels over the chat
// picture taken from it. So the command's picture is the window's preview pixel for pixel.

#include <QApplication>

#include <memory>
#include <optional>
#include <string>

#include "scrapers/Briefing.h"

namespace tovrenic {

// The preview of a window whose panels hold the briefing's blocks, as PNG bytes (the picture
// box as far as the window shows it: 352 by 552 pixels); nothing, with
// the reason in problem, when it could not be made. A QApplication must exist.
std::optional<std::string> PreviewPng(const Briefing& briefing, std::string& problem);

// The same for a program without a window: on first use it makes the application object on
// Qt's offscreen platform, so that no display is needed, with the window's look.
class OffscreenPreview {
 public:
  OffscreenPreview();
  ~OffscreenPreview();
  OffscreenPreview(const OffscreenPreview&) = delete;
  OffscreenPreview& operator=(const OffscreenPreview&) = delete;

  std::optional<std::string> Draw(const Briefing& briefing, std::string& problem);

 private:
  int argc_ = 1;
  char name_[18] = "tovrenic-briefing";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

}  // namespace tovrenic
