// ntfy: https://ntfy.sh/TOPIC, or a server of one's own named with format = ntfy. The text itself
// (4096 bytes), its first line as the Title; or the preview as an attachment (PUT with its file
// name, 15 MB at most); no mentions; a 2xx status on success. Whoever knows the topic reads it:
// the topic is secret.

#include <string>

#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

PostRequest Text(const MessageInput& input) {
  PostRequest request;
  request.url = std::string(input.url);
  request.headers =
      "Content-Type: text/plain; charset=utf-8\r\nTitle: " + HeaderWord(TitleOf(input.content));
  request.body = std::string(input.content);
  return request;
}

PostRequest Picture(const MessageInput& input) {
  PostRequest request;
  request.url = std::string(input.url);
  request.method = RequestMethod::kPut;
  request.headers = "Content-Type: image/png\r\nFilename: briefing.png";
  request.body = std::string(input.content);
  return request;
}

constexpr UrlPattern kUrls[] = {{"ntfy.sh", ""}};

constexpr Shape kShapes[] = {
    {"ntfy", "its text, the first line as the title", false, 4096, Measure::Utf8Bytes,
     Mentions::None, Text},
    {"ntfy-image", "the preview as an attachment", true, 15u * 1000 * 1000, Measure::Utf8Bytes,
     Mentions::None, Picture},
};

bool SecretSegment(std::size_t, std::string_view) {
  return true;
}

}  // namespace

extern const Platform kNtfy{
    .name = "ntfy",
    .urlExample = "https://ntfy.sh/…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = nullptr,
    .reply = {ReplyKind::Status, {}, {}, false, std::nullopt},
    .secretSegment = SecretSegment,
};

}  // namespace tovrenic
