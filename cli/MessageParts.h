#pragma once

// The building blocks of the platforms' messages: a JSON body, a title, a header word, a
// multipart form, the mobile numbers a text names.

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/Platform.h"

namespace tovrenic {

// Keeps the members in the order they are written (a template's too).
using Json = nlohmann::ordered_json;

// The JSON as a body; bytes that are not UTF-8 become U+FFFD.
std::string JsonText(const Json& json);

// A POST of the JSON to the URL.
PostRequest JsonRequest(std::string_view url, const Json& json);

// The first line with something on it, as a message's title; "Tovrenic" when there is none.
std::string TitleOf(std::string_view text);

// A header value as RFC 2047 writes non-ASCII text: "=?UTF-8?B?...?=".
std::string HeaderWord(std::string_view text);

// One field of a multipart form: a value, or a file when it has a file name.
struct FormField {
  std::string_view name;
  std::string_view value;
  std::string_view fileName = {};
  std::string_view type = {};
};

// A POST of the fields as multipart/form-data, behind a boundary that none of them holds.
PostRequest MultipartRequest(std::string url, std::initializer_list<FormField> fields);

// "@13800000000 @13900000000": the numbers as a text names them.
std::string MobilesText(const Mention& mention);

}  // namespace tovrenic
