#include "cli/Destination.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "cli/Digest.h"
#include "cli/LocaleText.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

// Keeps the members in the template's order.
using Json = nlohmann::ordered_json;

constexpr std::string_view kPlaceholder = kBriefingPlaceholder;
constexpr std::size_t kShownMessageLimit = 500;

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The host (lower case, without user and port) and the path of an http or https URL.
struct HostAndPath {
  std::string host;
  std::string_view path;
};

HostAndPath TakeHostAndPath(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return {};
  const std::size_t hostAt = schemeEnd + 3;
  const std::size_t pathAt = std::min(url.find_first_of("/?#", hostAt), url.size());
  std::string_view authority = url.substr(hostAt, pathAt - hostAt);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  authority = authority.substr(0, authority.find(':'));
  const std::size_t queryAt = std::min(url.find_first_of("?#", pathAt), url.size());
  return {Lower(authority), url.substr(pathAt, queryAt - pathAt)};
}

Platform PlatformOfShape(PostShape shape) {
  switch (shape) {
    case PostShape::WeCom:
    case PostShape::WeComMarkdown:
    case PostShape::WeComImage:
      return Platform::WeCom;
    case PostShape::DingTalk:
    case PostShape::DingTalkMarkdown:
      return Platform::DingTalk;
    case PostShape::Feishu:
      return Platform::Feishu;
    case PostShape::Slack:
      return Platform::Slack;
    case PostShape::Discord:
      return Platform::Discord;
    case PostShape::Telegram:
      return Platform::Telegram;
    case PostShape::Ntfy:
      return Platform::Ntfy;
    case PostShape::Auto:
    case PostShape::MsgType:
    case PostShape::MsgUnderscoreType:
    case PostShape::Template:
      break;
  }
  return Platform::Generic;
}

PostShape TextShapeOf(Platform platform) {
  switch (platform) {
    case Platform::WeCom:
      return PostShape::WeCom;
    case Platform::DingTalk:
      return PostShape::DingTalk;
    case Platform::Feishu:
      return PostShape::Feishu;
    case Platform::Slack:
      return PostShape::Slack;
    case Platform::Discord:
      return PostShape::Discord;
    case Platform::Telegram:
      return PostShape::Telegram;
    case Platform::Ntfy:
      return PostShape::Ntfy;
    case Platform::Generic:
      break;
  }
  return PostShape::MsgType;
}

// How a part's size is counted against the platform's limit.
enum class Measure { Utf8Bytes, Utf16Units, JsonBytes };

struct PartLimit {
  std::size_t size = 0;  // 0: none
  Measure measure = Measure::Utf8Bytes;
};

// Feishu takes a request of 20 KB: the text as a JSON string, within the envelope (timestamp,
// signature, message type) and some room to spare.
constexpr std::size_t kFeishuRequestLimit = 20 * 1000;
constexpr std::size_t kFeishuEnvelope = 200;

PartLimit LimitOf(const Destination& destination) {
  switch (destination.platform) {
    case Platform::WeCom:
      return {destination.shape == PostShape::WeComMarkdown ? 4096u : 2048u, Measure::Utf8Bytes};
    case Platform::DingTalk:
      return {20000, Measure::Utf8Bytes};
    case Platform::Feishu:
      return {kFeishuRequestLimit - kFeishuEnvelope, Measure::JsonBytes};
    case Platform::Telegram:
      return {4096, Measure::Utf16Units};
    case Platform::Discord:
      return {2000, Measure::Utf16Units};
    case Platform::Slack:
      return {40000, Measure::Utf16Units};
    case Platform::Ntfy:
      return {4096, Measure::Utf8Bytes};
    case Platform::Generic:
      break;
  }
  return {};
}

std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

// What one character (UTF-8, at most 4 bytes) counts for.
std::size_t Weight(std::string_view character, Measure measure) {
  switch (measure) {
    case Measure::Utf8Bytes:
      return character.size();
    case Measure::Utf16Units:
      return character.size() == 4 ? 2 : 1;
    case Measure::JsonBytes:
      break;
  }
  if (character.size() > 1) return character.size();
  const char c = character[0];
  if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f') {
    return 2;
  }
  return static_cast<unsigned char>(c) < 0x20 ? 6 : 1;
}

std::size_t WeightOf(std::string_view text, Measure measure) {
  std::size_t weight = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    weight += Weight(text.substr(at, length), measure);
    at += length;
  }
  return weight;
}

std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

void FillPlaceholder(Json& json, const std::string& briefing) {
  if (json.is_string()) {
    std::string& text = json.get_ref<std::string&>();
    const std::size_t at = text.find(kPlaceholder);
    if (at != std::string::npos) text.replace(at, kPlaceholder.size(), briefing);
  } else if (json.is_structured()) {
    for (Json& item : json) FillPlaceholder(item, briefing);
  }
}

// The first line with something on it, as a message's title.
std::string TitleOf(std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty()) return std::string(line);
    start = end + 1;
  }
  return "Tovrenic";
}

// A header value as RFC 2047 has non-ASCII text written: "=?UTF-8?B?...?=".
std::string HeaderWord(const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  return ascii ? text : "=?UTF-8?B?" + Base64(text) + "?=";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    }
  }
  return out;
}

// The value of the query parameter name, percent-decoded.
std::optional<std::string> QueryValue(std::string_view url, std::string_view name) {
  const std::size_t queryAt = url.find('?');
  if (queryAt == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(queryAt + 1);
  query = query.substr(0, query.find('#'));
  for (std::size_t start = 0; start <= query.size();) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string_view parameter = query.substr(start, end - start);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && parameter.substr(0, equals) == name) {
      return PercentDecoded(parameter.substr(equals + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

Platform PlatformOfUrl(std::string_view url) {
  const HostAndPath where = TakeHostAndPath(url);
  const auto at = [&where](std::string_view host, std::string_view pathStart) {
    return where.host == host && where.path.starts_with(pathStart);
  };
  if (at("qyapi.weixin.qq.com", "/cgi-bin/webhook/send")) return Platform::WeCom;
  if (at("oapi.dingtalk.com", "/robot/send")) return Platform::DingTalk;
  if (at("open.feishu.cn", "/open-apis/bot/") || at("open.larksuite.com", "/open-apis/bot/")) {
    return Platform::Feishu;
  }
  if (at("hooks.slack.com", "/services/")) return Platform::Slack;
  if (at("discord.com", "/api/webhooks/") || at("discordapp.com", "/api/webhooks/")) {
    return Platform::Discord;
  }
  if (at("api.telegram.org", "/bot") && where.path.ends_with("/sendMessage")) {
    return Platform::Telegram;
  }
  if (where.host == "ntfy.sh") return Platform::Ntfy;
  return Platform::Generic;
}

std::string_view PlatformName(Platform platform) {
  switch (platform) {
    case Platform::WeCom:
      return "WeCom";
    case Platform::DingTalk:
      return "DingTalk";
    case Platform::Feishu:
      return "Feishu";
    case Platform::Slack:
      return "Slack";
    case Platform::Discord:
      return "Discord";
    case Platform::Telegram:
      return "Telegram";
    case Platform::Ntfy:
      return "ntfy";
    case Platform::Generic:
      break;
  }
  return "the webhook";
}

Destination MakeDestination(std::string url, PostShape shape, std::string secret,
                            std::string templateText) {
  Destination destination;
  destination.platform = PlatformOfShape(shape);
  if (destination.platform == Platform::Generic) destination.platform = PlatformOfUrl(url);
  destination.shape = shape == PostShape::Auto ? TextShapeOf(destination.platform) : shape;
  destination.url = std::move(url);
  destination.secret = std::move(secret);
  destination.templateText = std::move(templateText);
  return destination;
}

std::vector<std::string> SplitForDestination(const Destination& destination,
                                             const std::string& briefingUtf8) {
  // A picture goes whole, byte for byte.
  if (destination.shape == PostShape::WeComImage) return {briefingUtf8};
  const std::string text = WithLfLineEnds(briefingUtf8);
  const PartLimit limit = LimitOf(destination);
  if (limit.size == 0 || WeightOf(text, limit.measure) <= limit.size) return {text};
  std::vector<std::string> parts;
  std::string part;
  std::size_t weight = 0;
  const auto flush = [&] {
    if (!part.empty()) parts.push_back(std::move(part));
    part.clear();
    weight = 0;
  };
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const std::size_t lineWeight = WeightOf(line, limit.measure);
    if (weight + lineWeight > limit.size) flush();
    if (lineWeight <= limit.size) {
      part += line;
      weight += lineWeight;
    } else {
      // A line longer than a part: as many characters as fit, part after part.
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = CharacterLength(line, at);
        const std::size_t characterWeight = Weight(line.substr(at, length), limit.measure);
        if (weight + characterWeight > limit.size) flush();
        part += line.substr(at, length);
        weight += characterWeight;
        at += length;
      }
    }
    start = end;
  }
  flush();
  return parts;
}

std::string DingTalkSignature(std::int64_t milliseconds, std::string_view secret) {
  const std::string signed_ = std::to_string(milliseconds) + "\n" + std::string(secret);
  return PercentEncoded(Base64(HmacSha256(secret, signed_)));
}

std::string FeishuSignature(std::int64_t seconds, std::string_view secret) {
  return Base64(HmacSha256(std::to_string(seconds) + "\n" + std::string(secret), ""));
}

namespace {

// The JSON message of a part, unsigned.
Json MessageJson(const Destination& destination, const std::string& part) {
  switch (destination.shape) {
    case PostShape::Auto:
    case PostShape::MsgType:
    case PostShape::WeCom:
    case PostShape::DingTalk:
    case PostShape::Ntfy:  // posted as plain text
      break;
    case PostShape::WeComMarkdown:
      return Json{{"msgtype", "markdown"}, {"markdown", Json{{"content", part}}}};
    case PostShape::WeComImage:  // the part is the picture's PNG
      return Json{{"msgtype", "image"},
                  {"image", Json{{"base64", Base64(part)}, {"md5", Hex(Md5(part))}}}};
    case PostShape::DingTalkMarkdown:
      return Json{{"msgtype", "markdown"},
                  {"markdown", Json{{"title", TitleOf(part)}, {"text", part}}}};
    case PostShape::MsgUnderscoreType:
    case PostShape::Feishu:
      return Json{{"msg_type", "text"}, {"content", Json{{"text", part}}}};
    case PostShape::Slack:
      return Json{{"text", part}};
    case PostShape::Discord:
      return Json{{"content", part}};
    case PostShape::Telegram: {
      Json json = Json::object();
      if (std::optional<std::string> chat = QueryValue(destination.url, "chat_id")) {
        json["chat_id"] = *chat;
      }
      json["text"] = part;
      return json;
    }
    case PostShape::Template: {
      Json json = Json::parse(destination.templateText, nullptr, /*allow_exceptions=*/false);
      FillPlaceholder(json, part);
      return json;
    }
  }
  return Json{{"msgtype", "text"}, {"text", Json{{"content", part}}}};
}

// Feishu's timestamp and signature lead the message's members.
Json FeishuSigned(Json json, const std::string& secret, std::int64_t seconds) {
  Json signed_ =
      Json{{"timestamp", std::to_string(seconds)}, {"sign", FeishuSignature(seconds, secret)}};
  for (auto& [name, value] : json.items()) {
    if (name != "timestamp" && name != "sign") signed_[name] = std::move(value);
  }
  return signed_;
}

}  // namespace

PostRequest BuildPostRequest(const Destination& destination, const std::string& part,
                             std::int64_t signingTime) {
  PostRequest request;
  request.url = destination.url;
  if (destination.shape == PostShape::Ntfy) {
    request.headers =
        "Content-Type: text/plain; charset=utf-8\r\nTitle: " + HeaderWord(TitleOf(part));
    request.body = part;
    return request;
  }
  request.headers = "Content-Type: application/json; charset=utf-8";
  Json json = MessageJson(destination, part);
  const bool signing = !destination.secret.empty();
  if (signing && destination.platform == Platform::DingTalk) {
    request.url += (request.url.find('?') == std::string::npos ? "?" : "&");
    request.url += "timestamp=" + std::to_string(signingTime) +
                   "&sign=" + DingTalkSignature(signingTime, destination.secret);
  }
  if (signing && destination.platform == Platform::Feishu && json.is_object()) {
    json = FeishuSigned(std::move(json), destination.secret, signingTime / 1000);
  }
  request.body = Dump(json);
  return request;
}

namespace {

// What the reply says about itself, when it is JSON.
struct ReplyMembers {
  Json json;
  std::optional<Json> code;  // errcode, code or StatusCode
  std::string message;       // errmsg, msg, description, message, error or StatusMessage
};

std::string Shortened(std::string text) {
  if (text.size() <= kShownMessageLimit) return text;
  std::size_t cut = kShownMessageLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "…";
}

ReplyMembers ReadReply(const Bytes& body) {
  ReplyMembers members;
  members.json = Json::parse(body.view(), nullptr, /*allow_exceptions=*/false);
  if (!members.json.is_object()) return members;
  for (const char* name : {"errcode", "code", "StatusCode"}) {
    if (members.json.contains(name)) {
      members.code = members.json.at(name);
      break;
    }
  }
  for (const char* name : {"errmsg", "msg", "description", "message", "error", "StatusMessage"}) {
    const auto found = members.json.find(name);
    if (found != members.json.end() && found->is_string()) {
      members.message = Shortened(found->get<std::string>());
      break;
    }
  }
  return members;
}

// A short plain-text reply (Slack answers "ok" or the error's name) as it may be shown.
std::string PlainReply(const Bytes& body) {
  std::string_view text = body.view();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  return printable && text.size() <= 200 ? std::string(text) : std::string();
}

bool IsInteger(const std::optional<Json>& code, long long value) {
  return code && code->is_number_integer() && code->get<long long>() == value;
}

// The wait a rate-limited reply asks for: a Retry-After header of seconds, or Telegram's and
// Discord's retry_after.
std::chrono::seconds AskedWait(const WebRequestCall& call, const ReplyMembers& reply) {
  const std::string headers = Lower(call.responseHeaders.view());
  constexpr std::string_view kHeader = "\nretry-after:";
  if (const std::size_t at = headers.find(kHeader); at != std::string::npos) {
    std::size_t from = at + kHeader.size();
    while (from < headers.size() && headers[from] == ' ') ++from;
    int seconds = 0;
    const auto [end, error] =
        std::from_chars(headers.data() + from, headers.data() + headers.size(), seconds);
    if (error == std::errc() && seconds > 0) return std::chrono::seconds(seconds);
  }
  const Json* after = nullptr;
  if (reply.json.is_object()) {
    const auto parameters = reply.json.find("parameters");
    if (parameters != reply.json.end() && parameters->is_object() &&
        parameters->contains("retry_after")) {
      after = &parameters->at("retry_after");
    } else if (reply.json.contains("retry_after")) {
      after = &reply.json.at("retry_after");
    }
  }
  if (after != nullptr && after->is_number() && after->get<double>() > 0) {
    return std::chrono::seconds(static_cast<long long>(after->get<double>() + 0.999));
  }
  return std::chrono::seconds(0);
}

// The platform's "too many requests" in a reply's code.
bool RateLimitCode(Platform platform, const std::optional<Json>& code) {
  switch (platform) {
    case Platform::WeCom:
      return IsInteger(code, 45009);
    case Platform::DingTalk:
      return IsInteger(code, 130101);
    case Platform::Feishu:
      return IsInteger(code, 9499);
    default:
      return false;
  }
}

}  // namespace

namespace {

PostVerdict Delivered(const std::string& status) {
  PostVerdict verdict;
  verdict.delivered = true;
  verdict.reason = status;
  return verdict;
}

PostVerdict Failed(std::string reason) {
  PostVerdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

// A 2xx reply that is no "too many requests": delivered as the platform says.
PostVerdict JudgeSuccessStatus(Platform platform, const WebRequestCall& call,
                               const ReplyMembers& reply, const std::string& status,
                               const std::string& withCode) {
  const std::string codeName = platform == Platform::Feishu ? "code" : "errcode";
  const std::string notTheReply =
      status + ", not the reply " + std::string(PlatformName(platform)) + " gives";
  const std::string said = reply.message.empty() ? "" : ": " + reply.message;
  switch (platform) {
    case Platform::WeCom:
    case Platform::DingTalk:
    case Platform::Feishu:
      if (!reply.code) return Failed(notTheReply + " (no " + codeName + ")");
      break;
    case Platform::Slack:
      if (PlainReply(call.responseBytes) == "ok") return Delivered(status);
      return Failed(reply.message.empty() ? notTheReply + " (no \"ok\")" : status + said);
    case Platform::Telegram: {
      if (!reply.json.is_object()) return Failed(notTheReply + " (no \"ok\")");
      const auto ok = reply.json.find("ok");
      return ok != reply.json.end() && *ok == true ? Delivered(status) : Failed(status + said);
    }
    case Platform::Discord:
    case Platform::Ntfy:
      return Delivered(status);
    case Platform::Generic:
      break;
  }
  if (reply.code && !IsInteger(reply.code, 0)) return Failed(withCode);
  return Delivered(status);
}

}  // namespace

PostVerdict JudgeReply(const Destination& destination, const WebRequestCall& call) {
  PostVerdict verdict;
  const std::string status = TextToUtf8(call.statusText);
  const int code = call.statusCode;
  if (NoResponse(call.failure) || call.givenUp || code == 0) {
    verdict.retry = !call.certificateRefused;
    verdict.reason = call.certificateRefused
                         ? status +
                               ": the server's certificate was not accepted (it must be "
                               "valid for the host and signed by an authority the system "
                               "trusts)"
                     : status.empty() ? std::string("no answer")
                                      : status;
    return verdict;
  }
  ReplyMembers reply = ReadReply(call.responseBytes);
  if (reply.message.empty() && !reply.json.is_object()) {
    reply.message = PlainReply(call.responseBytes);
  }
  const std::string said = reply.message.empty() ? "" : ": " + reply.message;
  const Platform platform = destination.platform;
  const std::string codeName = platform == Platform::Feishu ? "code" : "errcode";
  const std::string withCode =
      reply.code ? status + ", " + codeName + " " + Dump(*reply.code) + said : status + said;
  const bool success = code >= 200 && code <= 299;
  if (code == 429 || (success && RateLimitCode(platform, reply.code))) {
    verdict.rateLimited = true;
    verdict.retryAfter = AskedWait(call, reply);
    verdict.reason = withCode;
    return verdict;
  }
  if (!success) {
    verdict.retry = code >= 500;
    verdict.reason = status + said;
    return verdict;
  }
  return JudgeSuccessStatus(platform, call, reply, status, withCode);
}

}  // namespace tovrenic
