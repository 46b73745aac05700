#include "web/RedirectsByHand.h"

#include <optional>
#include <string>
#include <string_view>

#include "text/TextPrimitives.h"

namespace tovrenic {
namespace {

bool NamesHeader(std::string_view line, std::string_view name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         CompareText(Text(line.substr(0, name.size())), Text(name), false) == 0;
}

// The header list without the lines that only the first host may have.
std::optional<HeaderList> ForOtherHosts(const curl_slist* headers) {
  HeaderList list;
  for (const curl_slist* entry = headers; entry != nullptr; entry = entry->next) {
    const std::string_view line(entry->data);
    if (NamesHeader(line, "Host") || NamesHeader(line, "Authorization") ||
        NamesHeader(line, "Cookie")) {
      continue;
    }
    curl_slist* head = curl_slist_append(list.get(), entry->data);
    if (head == nullptr) return std::nullopt;
    (void)list.release();
    list.reset(head);
  }
  return list;
}

// The redirect's Location taken against the URL it answered. The client works it out only for
// a transfer that ends by itself, not for one ended at the headers.
std::optional<std::string> RedirectTarget(CURL* easy, const std::string& headers) {
  std::string_view location;
  for (std::size_t start = 0, end; (end = headers.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    const std::string_view line = std::string_view(headers).substr(start, end - start);
    if (NamesHeader(line, "Location")) {
      location = line.substr(line.find_first_not_of(" \t", 9));
      break;
    }
  }
  char* current = nullptr;
  const UrlHandle url(curl_url());
  if (location.empty() || !Ok(curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current)) ||
      current == nullptr || !url ||
      curl_url_set(url.get(), CURLUPART_URL, current, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(location).c_str(), CURLU_URLENCODE) !=
          CURLUE_OK) {
    return std::nullopt;
  }
  char* target = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &target, 0) != CURLUE_OK) return std::nullopt;
  const CurlString owned(target);
  return std::string(target);
}

}  // namespace

RedirectsByHand::RedirectsByHand(CURL* easy, const CrackedUrl& first, const curl_slist* headers,
                                 const Text& userName, const Text& password)
    : easy_(easy), first_(first), headers_(headers), userName_(userName), password_(password) {}

bool RedirectsByHand::Aim(Exchange& exchange, int maxRedirects) {
  exchange.endedAtHeaders = false;
  if (followed_ == maxRedirects) return false;
  const std::optional<std::string> target = RedirectTarget(easy_, exchange.headers);
  if (!target) return false;
  const std::optional<CrackedUrl> cracked = CrackUrl(Text(*target));
  if (!cracked || (first_.secure && !cracked->secure)) {
    exchange.endedAtHeaders = true;  // the redirect is the final response
    return false;
  }
  const int code = exchange.statusCode;
  if ((code == 301 || code == 302 || code == 303) && exchange.bodySize > 0) {
    // As a POST becomes a GET: the verb stays, the body goes.
    if (!Ok(curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L))) return false;
    exchange.bodySize = 0;
  }
  const bool firstHost = cracked->origin == first_.origin;
  if (!firstHost && !otherHostHeaders_) {
    std::optional<HeaderList> list = ForOtherHosts(headers_);
    if (!list) return false;
    otherHostHeaders_ = std::move(*list);
  }
  const bool credentials = !userName_.empty() && !password_.empty();
  if (!Ok(curl_easy_setopt(easy_, CURLOPT_HTTPHEADER,
                           firstHost ? headers_ : otherHostHeaders_.get())) ||
      (credentials &&
       (!Ok(curl_easy_setopt(easy_, CURLOPT_USERNAME, firstHost ? userName_.data() : nullptr)) ||
        !Ok(curl_easy_setopt(easy_, CURLOPT_PASSWORD, firstHost ? password_.data() : nullptr)))) ||
      !Ok(curl_easy_setopt(easy_, CURLOPT_URL, target->c_str()))) {
    return false;
  }
  ++followed_;
  return true;
}

}  // namespace tovrenic
