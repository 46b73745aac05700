#pragma once

// The briefing without the window: what the options ask for, the exit status a run calls for,
// and the diagnostics line of each fetch.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/InputFile.h"
#include "cli/LocaleText.h"
#include "scrapers/Briefing.h"
#include "text/Text.h"

namespace tovrenic {

// Exit statuses of tovrenic-briefing. When several apply, the first of kNotWritten, kTooLate,
// kPostFailed, kTimeRanOut, kEveryFetchFailed and kFieldsEmpty is given (FirstStatus).
inline constexpr int kAllFieldsFound = 0;
inline constexpr int kNotWritten = 1;
inline constexpr int kBadUsage = 2;
inline constexpr int kFieldsEmpty = 3;  // or cut at the field limit
inline constexpr int kEveryFetchFailed = 4;
inline constexpr int kPostFailed = 5;
inline constexpr int kTimeRanOut = 6;
inline constexpr int kTooLate = 7;  // the run started after a group's deadline

// Of two exit statuses, the one given when both apply.
int FirstStatus(int a, int b);

// A daily message, a configuration file and a post template are small: a larger one is refused
// rather than read without end (/dev/zero, a runaway pipe).
inline constexpr std::size_t kInputFileLimit = std::size_t{1} << 20;

// Reads the message file ("-" is standard input), at most kInputFileLimit bytes.
FileRead ReadMessageFile(const std::string& path);

// Why an input file was not read, for the usage message: "cannot read the message file F: No
// such file or directory", "the message file F holds more than 1 MiB".
std::string UnreadFileProblem(const std::string& what, const std::string& path,
                              const FileRead& read);

// The request the options ask for: town and message (UTF-8; a message file in the locale's
// encoding) as GBK text (the town defaults to 石家庄), the message's line breaks as the window's
// input box hands them over; and the message as typed, every character kept, for a post. On
// failure, a problem for the usage message.
struct PreparedRequest {
  std::optional<BriefingRequest> request;
  std::optional<std::string> messageUtf8;
  std::string problem;
};
PreparedRequest PrepareRequest(
    const BriefingOptions& options, const LocaleEncoding& locale,
    const std::function<FileRead(const std::string&)>& readFile = ReadMessageFile);

// The briefing as a post carries it (UTF-8): the blocks as the pages gave them, and the
// daily-message block with the message as typed when there is one, where the briefing has "?" for
// each character GBK lacks.
std::string PostText(const Briefing& briefing, const std::optional<std::string>& messageUtf8);

// No response came to any of the fetches: the bare skeleton is all there is.
bool EveryFetchFailed(const BriefingRun& run);

// The exit status of the fetches alone: kTimeRanOut when a fetch was given up or not made for
// the time limit, kEveryFetchFailed, kFieldsEmpty when a field is empty or was cut, or
// kAllFieldsFound.
int FetchesExitStatus(const BriefingRun& run);

// The diagnostics line of one fetch, without a line end.
Text DiagnosticLine(const FetchRecord& fetch);

}  // namespace tovrenic
