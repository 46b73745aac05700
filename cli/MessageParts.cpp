/*
 * Builds the pieces the platforms' webhook requests are made of. JsonRequest and MultipartRequest
 * each fill one PostRequest with the URL, a Content-Type header and a body; JsonRequest serializes
 * its body through JsonText. TitleOf picks a text's first line that holds something, HeaderWord
 * wraps non-ASCII header text as an RFC 2047 encoded word, and MobilesText writes the "@" list of
 * a Mention.
 */
#include "cli/MessageParts.h"

#include <algorithm>

#include "cli/Digest.h"

namespace tovrenic {

std::string JsonText(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

PostRequest JsonRequest(std::string_view url, const Json& json) {
  PostRequest request;
  request.url = std::string(url);
  request.headers = "Content-Type: application/json; charset=utf-8";
  request.body = JsonText(json);
  return request;
}

std::string TitleOf(std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    // On the last line find gives npos, so min clamps end to the size; start then passes the size
    // and the loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty()) return std::string(line);
    start = end + 1;
  }
  return "Tovrenic";
}

std::string HeaderWord(std::string_view text) {
  // Only bytes 0x20 to 0x7E pass; a control character or any byte of 0x80 and above sends the text
  // through Base64. Empty text passes as it is.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  return ascii ? std::string(text) : "=?UTF-8?B?" + Base64(std::string(text)) + "?=";
}

PostRequest MultipartRequest(std::string url, std::initializer_list<FormField> fields) {
  std::string boundary = "tovrenic-form-boundary-7d3c1f";
  // Each round that finds the boundary inside some field's value derives a new one from the round
  // number and the MD5 of the old one, until no value holds it. Names and file names are not
  // checked.
  for (int n = 0;; ++n) {
    const bool held = std::any_of(fields.begin(), fields.end(), [&](const FormField& field) {
      return field.value.find(boundary) != std::string_view::npos;
    });
    if (!held) break;
    boundary = "tovrenic-form-boundary-" + std::to_string(n) + "-" + Hex(Md5(boundary));
  }
  PostRequest request;
  request.url = std::move(url);
  request.headers = "Content-Type: multipart/form-data; boundary=" + boundary;
  for (const FormField& field : fields) {
    // Each part: the delimiter line, Content-Disposition with the name and any file name, an
    // optional Content-Type, a blank line, then the value's raw bytes and CRLF.
    request.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"";
    request.body.append(field.name).append("\"");
    if (!field.fileName.empty())
      request.body.append("; filename=\"").append(field.fileName) += "\"";
    request.body += "\r\n";
    if (!field.type.empty()) request.body.append("Content-Type: ").append(field.type) += "\r\n";
    request.body.append("\r\n").append(field.value) += "\r\n";
  }
  // The closing delimiter carries the trailing "--" that ends the form.
  request.body += "--" + boundary + "--\r\n";
  return request;
}

std::string MobilesText(const Mention& mention) {
  std::string text;
  // The first number gets "@", each later one " @"; no numbers gives an empty string.
  for (const std::string& mobile : mention.mobiles) text += (text.empty() ? "@" : " @") + mobile;
  return text;
}

}  // namespace tovrenic
