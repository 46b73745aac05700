#include "web/UrlCracking.h"

#include <string_view>

#include "web/CurlHandles.h"

namespace tovrenic {
namespace {

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return std::nullopt;
  const CurlString owned(value);
  return std::string(value);
}

// The parser lends an empty path a "/" and reads "http:///x" as the host x, so the authority
// is looked at as written: it runs from "//" to the first "/", "?" or "#". Empty when the URL
// has no authority or an empty one; otherwise whether a path follows it.
std::optional<bool> WrittenPathFollows(std::string_view written) {
  const std::size_t slashes = written.find("//");
  if (slashes == std::string_view::npos) return std::nullopt;
  const std::size_t authorityStart = slashes + 2;
  const std::size_t authorityEnd = written.find_first_of("/?#", authorityStart);
  if (authorityEnd == authorityStart) return std::nullopt;
  return authorityEnd != std::string_view::npos && written[authorityEnd] == '/';
}

}  // namespace

std::optional<CrackedUrl> CrackUrl(const Text& url) {
  const UrlHandle handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.data(),
                              CURLU_PATH_AS_IS | CURLU_URLENCODE) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::optional<std::string> scheme = UrlPart(handle.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = UrlPart(handle.get(), CURLUPART_HOST);
  const std::optional<std::string> port = UrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  const std::optional<std::string> path = UrlPart(handle.get(), CURLUPART_PATH);
  const std::optional<std::string> query = UrlPart(handle.get(), CURLUPART_QUERY);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty() || !port ||
      !path) {
    return std::nullopt;
  }
  const std::optional<bool> hasPath = WrittenPathFollows(url.view());
  if (!hasPath) return std::nullopt;

  std::string objectPath = "/";
  if (*hasPath) {
    objectPath = *path;
    if (query) objectPath += "?" + *query;
  }
  CrackedUrl cracked;
  cracked.secure = *scheme == "https";
  cracked.origin = *scheme + "://" + *host + ":" + *port;
  cracked.requestUrl = cracked.origin + objectPath;
  for (char& c : cracked.origin) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  cracked.host = *host;
  for (char& c : cracked.host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return cracked;
}

}  // namespace tovrenic
