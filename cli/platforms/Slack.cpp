// Slack: https://hooks.slack.com/services/T…/B…/…. A text of 40000 characters; no mentions;
// "ok" on success; every segment behind /services/ is secret.

#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

PostRequest Text(const MessageInput& input) {
  return JsonRequest(input.url, Json{{"text", input.content}});
}

constexpr UrlPattern kUrls[] = {{"hooks.slack.com", "/services/"}};

constexpr Shape kShapes[] = {
    {"slack", "its text message", false, 40000, Measure::Utf16Units, Mentions::None, Text},
};

bool SecretSegment(std::size_t index, std::string_view) {
  return index >= 1;
}

}  // namespace

extern const Platform kSlack{
    .name = "Slack",
    .urlExample = "https://hooks.slack.com/services/…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = nullptr,
    .reply = {ReplyKind::PlainOk, {}, {}, false, std::nullopt},
    .secretSegment = SecretSegment,
};

}  // namespace tovrenic
