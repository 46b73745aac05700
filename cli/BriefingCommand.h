#pragma once

// The briefing without the window: the two queries run with the window's own routines, the
// report joined as the window joins its panels, and a record of every fetch for diagnostics.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/LocaleText.h"
#include "cli/Terminal.h"
#include "scrapers/Briefing.h"
#include "text/Text.h"
#include "web/WebRequest.h"

namespace tovrenic {

// Exit statuses of tovrenic-briefing. When several apply, the first of kNotWritten,
// kPostFailed, kTimeRanOut, kEveryFetchFailed and kFieldsEmpty is given.
inline constexpr int kAllFieldsFound = 0;
inline constexpr int kNotWritten = 1;
inline constexpr int kBadUsage = 2;
inline constexpr int kFieldsEmpty = 3;  // or cut at the field limit
inline constexpr int kEveryFetchFailed = 4;
inline constexpr int kPostFailed = 5;
inline constexpr int kTimeRanOut = 6;

// A daily message, a configuration file and a post template are small: a larger one is refused
// rather than read without end (/dev/zero, a runaway pipe).
inline constexpr std::size_t kInputFileLimit = std::size_t{1} << 20;

// What the queries are run with, in GBK.
struct BriefingRequest {
  Text town;
  Text sectionPath;
  std::optional<Text> message;  // with line breaks as CR LF; no daily-message block without
};

// The message as the window's input box hands it over: every line break (CR LF, a lone LF,
// a lone CR) as CR LF, nothing else changed, a final line break included.
Text MessageWithWindowLineBreaks(const Text& message);

// Reads the message file ("-" is standard input), at most kInputFileLimit bytes.
FileRead ReadMessageFile(const std::string& path);

// Why an input file was not read, for the usage message: "cannot read the message file F: No
// such file or directory", "the message file F holds more than 1 MiB".
std::string UnreadFileProblem(const std::string& what, const std::string& path,
                              const FileRead& read);

// The request the options ask for: town and message converted from the locale's encoding
// (the town defaults to 石家庄). On failure, a problem for the usage message.
struct PreparedRequest {
  std::optional<BriefingRequest> request;
  std::string problem;
};
PreparedRequest PrepareRequest(
    const BriefingOptions& options, const LocaleEncoding& locale,
    const std::function<FileRead(const std::string&)>& readFile = ReadMessageFile);

// One fetch of the fourteen: weather 1 to 5, then news 6 to 14.
struct FetchRecord {
  int number = 0;
  Text url;
  Text statusText;  // the status line's code and reason, or the failure text
  std::size_t bytes = 0;
  bool failed = false;   // no response came
  bool givenUp = false;  // the overall time limit ran out while it was under way
  bool notMade = false;  // the time limit had run out before it
  std::vector<std::string> foundFields;
  std::vector<FieldReport> emptyFields;
  std::vector<FieldReport> cutFields;  // found, and cut at kFieldLimit
};

inline constexpr int kFetchCount = kWeatherFetches + kNewsFetches;

// Told when a fetch starts, and when everything about it is known (its fields included).
struct FetchListener {
  std::function<void(int number, const Text& url)> started;
  std::function<void(const FetchRecord&)> finished;
};

using RequestRoutine = std::function<Text(WebRequestCall&)>;

struct BriefingOutcome {
  Text report;
  std::vector<FetchRecord> fetches;
  int exitStatus = kAllFieldsFound;
  bool everyFetchFailed = false;
};

// The weather query, then the news query, then the report: weather block, news block and the
// daily-message block when there is a message. With a time limit (above zero), the fetch under
// way when it runs out is given up and the fetches still to come are not made; the blocks are
// written with what came all the same.
BriefingOutcome RunBriefing(
    const BriefingRequest& request, const FetchListener& listener = {},
    const RequestRoutine& requestRoutine = [](WebRequestCall& call) { return WebRequest(call); },
    std::chrono::milliseconds timeLimit = std::chrono::milliseconds(0));

// The diagnostics line of one fetch, without a line end.
Text DiagnosticLine(const FetchRecord& fetch);

}  // namespace tovrenic
