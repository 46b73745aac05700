#pragma once

// Standard error of a run: the diagnostics lines, every one shown through the run's secrets with
// its control characters escaped, and with progress one line that is redrawn in place and wiped
// before anything else is written.

#include <functional>
#include <string>
#include <string_view>

#include "cli/LocaleText.h"
#include "cli/Shown.h"
#include "cli/System.h"
#include "text/Text.h"

namespace tovrenic {

// No line of the diagnostics is longer than this; what comes from outside in it is bounded
// piece by piece well below.
inline constexpr std::size_t kLongestLine = 2000;

class ErrorStream {
 public:
  using Writer = std::function<bool(Stream, std::string_view)>;

  ErrorStream(const Writer& write, const LocaleEncoding& locale, bool progress,
              const SecretList& secrets)
      : write_(write), locale_(locale), progress_(progress), secrets_(secrets) {}

  // One line (UTF-8, without its line end).
  void Line(std::string_view utf8);

  // Fetch number of all, to URL, on the progress line.
  void FetchStarted(int number, int all, const Text& url);
  // The post under way ("posting to URL"), on the progress line.
  void PostStarted(std::string_view utf8);
  void Wipe();

 private:
  void Show(std::string_view utf8);

  const Writer& write_;
  const LocaleEncoding& locale_;
  bool progress_;
  const SecretList& secrets_;
  std::size_t shown_ = 0;
};

}  // namespace tovrenic
