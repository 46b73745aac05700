/*
 * Turns the options into a briefing request and, after the fetches, into what a run reports: the
 * post's text, the exit status and one diagnostics line per fetch. PrepareRequest runs first and
 * returns both the request and the message as typed. PostText later puts that typed message in
 * place of the briefing's own copy. FetchesExitStatus and FirstStatus combine statuses by a fixed
 * order, and DiagnosticLine describes each FetchRecord's fields through EmptyReason.
 */
#include "cli/BriefingCommand.h"

#include <array>
#include <utility>

#include "text/GbkText.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"

namespace tovrenic {
namespace {

Text Quoted(const Text& marker) {
  return ConcatText(Text("`"), marker, Text("`"));
}

// Why the field is empty, in a few words.
Text EmptyReason(const FieldReport& field) {
  // An empty source outranks the marker outcome, so the reason names the source rather than a
  // marker.
  if (field.sourceEmpty) return Text("the " + field.source + " is empty");
  switch (field.outcome) {
    case FieldOutcome::LeftMarkerMissing:
      return ConcatText(Text("no "), Quoted(field.leftMarker));
    case FieldOutcome::RightMarkerMissing:
      return ConcatText(Text("no "), Quoted(field.rightMarker), Text(" behind "),
                        Quoted(field.leftMarker));
    case FieldOutcome::FoundEmpty:
      return ConcatText(Text("nothing between "), Quoted(field.leftMarker), Text(" and "),
                        Quoted(field.rightMarker));
    case FieldOutcome::Found:
      break;
  }
  return Text();
}

}  // namespace

FileRead ReadMessageFile(const std::string& path) {
  return ReadFileBounded(path, kInputFileLimit);
}

std::string UnreadFileProblem(const std::string& what, const std::string& path,
                              const FileRead& read) {
  // "-" names standard input, so the message says that instead of printing the dash as a path;
  // tooLarge is checked before reason is used.
  if (path == "-") {
    return read.tooLarge ? "the " + what + " on standard input holds more than 1 MiB"
                         : "cannot read the " + what + " from standard input: " + read.reason;
  }
  return read.tooLarge ? "the " + what + " " + path + " holds more than 1 MiB"
                       : "cannot read the " + what + " " + path + ": " + read.reason;
}

PreparedRequest PrepareRequest(const BriefingOptions& options, const LocaleEncoding& locale,
                               const std::function<FileRead(const std::string&)>& readFile) {
  const LocaleEncoding utf8("UTF-8");
  BriefingRequest request;
  request.sectionPath = Text(options.sectionPath);
  if (options.town) {
    std::optional<Text> town = utf8.ToText(*options.town);
    if (!town) return {std::nullopt, std::nullopt, "the town is not valid UTF-8 text"};
    request.town = std::move(*town);
  } else {
    request.town = Utf16StringToText(u"石家庄");
  }

  std::optional<std::string> message = options.message;
  // A message file replaces any message given as an option. Its bytes are read in the locale's
  // encoding and turned into UTF-8 first, so both sources pass the same UTF-8 check below.
  if (options.messageFile) {
    FileRead file = readFile(*options.messageFile);
    if (!file.bytes) {
      return {std::nullopt, std::nullopt,
              UnreadFileProblem("message file", *options.messageFile, file)};
    }
    message = locale.ToUtf8(*file.bytes);
    if (!message) {
      return {std::nullopt, std::nullopt, "the message is not valid " + locale.charset() + " text"};
    }
  }
  if (message) {
    std::optional<Text> text = utf8.ToText(*message);
    if (!text) return {std::nullopt, std::nullopt, "the message is not valid UTF-8 text"};
    // Only the request's copy gets CRLF line ends; the message returned beside it keeps its line
    // breaks and characters exactly as typed, for a post.
    request.message = WithCrLfLineEnds(*text);
  }
  return {std::move(request), std::move(message), {}};
}

std::string PostText(const Briefing& briefing, const std::optional<std::string>& messageUtf8) {
  // Without a message the post is the joined report. With one, the weather and news blocks are
  // followed by the header and the UTF-8 message, so characters the briefing's Text replaced still
  // reach the post.
  if (!messageUtf8) return TextToUtf8(JoinReport(briefing));
  return TextToUtf8(briefing.weather) + TextToUtf8(briefing.news) +
         TextToUtf8(kDailyMessageHeader) + *messageUtf8;
}

int FirstStatus(int a, int b) {
  // The earlier entry wins: FirstStatus(kFieldsEmpty, kPostFailed) gives kPostFailed. When neither
  // status is listed, a comes back.
  constexpr int kOrder[] = {kNotWritten, kTooLate,          kPostFailed,  kTimeRanOut,
                            kBadUsage,   kEveryFetchFailed, kFieldsEmpty, kAllFieldsFound};
  for (const int status : kOrder) {
    if (a == status || b == status) return status;
  }
  return a;
}

// With no fetches at all this returns true.
bool EveryFetchFailed(const BriefingRun& run) {
  for (const FetchRecord& record : run.fetches) {
    if (!record.failed) return false;
  }
  return true;
}

int FetchesExitStatus(const BriefingRun& run) {
  bool timeRanOut = false;
  bool anyEmptyOrCut = false;
  for (const FetchRecord& record : run.fetches) {
    // A fetch given up or never made outranks every other outcome, even when other fetches failed
    // or left fields empty.
    timeRanOut = timeRanOut || record.givenUp || record.notMade;
    anyEmptyOrCut = anyEmptyOrCut || record.AnyFieldEmptyOrCut();
  }
  return timeRanOut              ? kTimeRanOut
         : EveryFetchFailed(run) ? kEveryFetchFailed
         : anyEmptyOrCut         ? kFieldsEmpty
                                 : kAllFieldsFound;
}

Text DiagnosticLine(const FetchRecord& fetch) {
  Text status = fetch.statusText.empty() ? Text("no status") : fetch.statusText;
  // givenUp is checked after notMade, so it wins when both are set, and either one replaces the
  // reply's status. The failure reason is added only to a status left in place.
  if (fetch.notMade) status = Text("not made, --max-time had run out");
  if (fetch.givenUp) status = Text("given up, --max-time ran out");
  if (!fetch.givenUp && !fetch.notMade && !fetch.failureReason.empty()) {
    status = ConcatText(std::move(status), Text(" (" + fetch.failureReason + ")"));
  }
  Text line = ConcatText(
      Text("fetch " + std::to_string(fetch.number) + "/" + std::to_string(kBriefingFetches) + " "),
      fetch.url, Text(": "), status,
      Text(", " + std::to_string(fetch.bytes) + (fetch.bytes == 1 ? " byte" : " bytes")));
  // The fields in three lists, each in the order the fields were cut.
  const auto list = [&line, &fetch](const char* heading, bool (*belongs)(const FieldReport&),
                                    Text (*describe)(const FieldReport&)) {
    // The separator starts as the heading, so a list with no matching field adds nothing, and the
    // heading is written once, before the first match.
    const char* separator = heading;
    for (const FieldReport& field : fetch.fields) {
      if (!belongs(field)) continue;
      line = ConcatText(std::move(line), Text(separator), Text(field.name), describe(field));
      separator = ", ";
    }
  };
  list(
      "; empty: ", [](const FieldReport& f) { return f.outcome != FieldOutcome::Found; },
      [](const FieldReport& f) { return ConcatText(Text(" ("), EmptyReason(f), Text(")")); });
  list(
      "; found: ", [](const FieldReport& f) { return f.outcome == FieldOutcome::Found; },
      [](const FieldReport&) { return Text(); });
  // A cut field can also appear in the found or empty list, since being cut is judged apart from
  // the outcome.
  list(
      "; cut at 1 MiB: ", [](const FieldReport& f) { return f.cutFrom > 0; },
      [](const FieldReport& f) {
        return ConcatText(Text(" (" + std::to_string(f.cutFrom) + " bytes between "),
                          Quoted(f.leftMarker), Text(" and "), Quoted(f.rightMarker), Text(")"));
      });
  return line;
}

}  // namespace tovrenic
