#include "cli/RunLog.h"

#include <vector>

namespace tovrenic {

std::string WithRun(std::string_view log, std::string_view run, std::size_t kept) {
  // Where each run starts: the log's start, and each heading at the start of a line.
  std::vector<std::size_t> starts;
  for (std::size_t at = log.find(kRunHeading); at != std::string_view::npos;
       at = log.find(kRunHeading, at + 1)) {
    if (at == 0 || log[at - 1] == '\n') starts.push_back(at);
  }
  // The new run is one of those kept.
  const std::size_t previous = kept > 0 ? kept - 1 : 0;
  std::size_t from = 0;
  if (starts.size() > previous)
    from = previous == 0 ? log.size() : starts[starts.size() - previous];
  std::string text(log.substr(from));
  if (!text.empty() && !text.ends_with('\n')) text += "\r\n";
  return text.append(run);
}

}  // namespace tovrenic
