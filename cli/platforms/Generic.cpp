// Any other group-robot webhook: the two JSON messages that the widespread webhooks take, and a
// template of the user's own. A 2xx status, and in a JSON reply with an errcode (or else a code)
// member that member 0, is success. Which of its URL's pieces are secret is guessed: every query
// value, and a path segment that looks like a token.

#include <string>

#include "cli/BoundedJson.h"
#include "cli/Destination.h"
#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

constexpr std::string_view kPlaceholder = kBriefingPlaceholder;

PostRequest MsgType(const MessageInput& input) {
  return JsonRequest(input.url,
                     Json{{"msgtype", "text"}, {"text", Json{{"content", input.content}}}});
}

PostRequest MsgUnderscoreType(const MessageInput& input) {
  return JsonRequest(input.url,
                     Json{{"msg_type", "text"}, {"content", Json{{"text", input.content}}}});
}

// The template was checked before anything was fetched: its depth is bounded and one string holds
// the placeholder.
void Fill(Json& json, std::string_view briefing) {
  if (json.is_string()) {
    std::string& text = json.get_ref<std::string&>();
    const std::size_t at = text.find(kPlaceholder);
    if (at != std::string::npos) text.replace(at, kPlaceholder.size(), briefing);
  } else if (json.is_structured()) {
    for (Json& item : json) Fill(item, briefing);
  }
}

PostRequest Template(const MessageInput& input) {
  Json json = Json::parse(input.templateText, nullptr, /*allow_exceptions=*/false);
  Fill(json, input.content);
  return JsonRequest(input.url, json);
}

std::size_t CountPlaceholders(const Json& json) {
  if (json.is_string()) {
    const std::string& text = json.get_ref<const std::string&>();
    std::size_t count = 0;
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + kPlaceholder.size())) {
      ++count;
    }
    return count;
  }
  std::size_t count = 0;
  if (json.is_structured()) {
    for (const Json& item : json) count += CountPlaceholders(item);
  }
  return count;
}

constexpr Shape kShapes[] = {
    {"msgtype", R"({"msgtype":"text","text":{"content":BRIEFING}})", false, 0, Measure::Utf8Bytes,
     Mentions::None, MsgType},
    {"msg_type", R"({"msg_type":"text","content":{"text":BRIEFING}})", false, 0, Measure::Utf8Bytes,
     Mentions::None, MsgUnderscoreType},
    {"template:", "a JSON file whose string {{briefing}} takes the briefing", false, 0,
     Measure::Utf8Bytes, Mentions::None, Template},
};

}  // namespace

extern const Platform kGenericWebhook{
    .name = "the webhook",
    .urlExample = "",
    .urls = {},
    .shapes = kShapes,
    .sign = nullptr,
    .reply = {ReplyKind::Code, {"errcode", "code"}, "errcode", false, std::nullopt},
};

std::optional<std::string> TemplateProblem(const std::string& templateText) {
  if (!JsonNestsWithin(templateText, kTemplateDepthLimit)) {
    return "nests deeper than " + std::to_string(kTemplateDepthLimit) + " levels";
  }
  const Json json = Json::parse(templateText, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return "is not valid JSON (UTF-8)";
  const std::size_t count = CountPlaceholders(json);
  if (count == 0) return "has no string that holds " + std::string(kPlaceholder);
  if (count > 1) return "holds " + std::string(kPlaceholder) + " more than once";
  return std::nullopt;
}

}  // namespace tovrenic
