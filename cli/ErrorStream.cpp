/*
 * Writes diagnostic lines and a redrawn progress line to standard error through one writer. Every
 * text is passed through ShownLine with the run's secrets, capped at kLongestLine, and converted
 * to the locale. shown_ holds the progress line's byte length, so Wipe can blank it before any
 * other write.
 */
#include "cli/ErrorStream.h"

namespace tovrenic {

void ErrorStream::Line(std::string_view utf8) {
  Wipe();
  write_(Stream::Error, locale_.FromUtf8(ShownLine(utf8, secrets_, kLongestLine)) + "\n");
}

void ErrorStream::FetchStarted(int number, int all, const Text& url) {
  std::string bar(static_cast<std::size_t>(all), '.');
  // Turns the first number-1 dots into '#': fetch 3 of 5 shows "[##...] 3/5 URL".
  bar.replace(0, static_cast<std::size_t>(number - 1), static_cast<std::size_t>(number - 1), '#');
  Show("[" + bar + "] " + std::to_string(number) + "/" + std::to_string(all) + " " +
       TextToUtf8(url));
}

void ErrorStream::PostStarted(std::string_view utf8) {
  Show(utf8);
}

void ErrorStream::Wipe() {
  if (shown_ == 0) return;
  // A CR, shown_ spaces and a CR, which overwrites the progress line and returns to the column
  // start.
  std::string blank(shown_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_(Stream::Error, blank);
  shown_ = 0;
}

void ErrorStream::Show(std::string_view utf8) {
  // Without progress nothing is drawn, and shown_ stays 0, so Wipe writes nothing.
  if (!progress_) return;
  Wipe();
  const std::string text = locale_.FromUtf8(ShownLine(utf8, secrets_, kLongestLine));
  write_(Stream::Error, "\r" + text);
  shown_ = text.size();
}

}  // namespace tovrenic
