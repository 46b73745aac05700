/*
 * Converts between the locale's charset and UTF-8 or Text, always by way of UTF-16. Reading into
 * UTF-8 or Text is strict and gives nothing for bytes the charset cannot decode. The From
 * functions, except FromUtf8Exactly, convert leniently.
 */
#include "cli/LocaleText.h"

#include <memory>
#include <utility>

#include "cli/Charsets.h"
#include "cli/System.h"
#include "text/TextConversion.h"

namespace tovrenic {
namespace {

bool IsAscii(const std::string& charset) {
  return charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII";
}

bool IsUtf8(const std::string& charset) {
  return SameCharset(charset, "UTF-8");
}

}  // namespace

LocaleEncoding::LocaleEncoding(std::string charset)
    : charset_(IsAscii(charset) || !KnownCharset(charset) ? "UTF-8" : std::move(charset)) {}

LocaleEncoding LocaleEncoding::Current() {
  return LocaleEncoding(LocaleCharset());
}

std::optional<Text> LocaleEncoding::ToText(std::string_view bytes) const {
  // A NUL byte anywhere gives nothing, whatever the charset.
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  std::optional<std::u16string> units = ToUtf16(charset_, bytes, /*strict=*/true);
  if (!units) return std::nullopt;
  return Utf16StringToText(*units);
}

std::optional<std::string> LocaleEncoding::ToUtf8(std::string_view bytes) const {
  std::optional<std::u16string> units = ToUtf16(charset_, bytes, /*strict=*/true);
  if (!units) return std::nullopt;
  return FromUtf16("UTF-8", *units, /*strict=*/true);
}

std::string LocaleEncoding::FromText(const Text& text) const {
  return FromUtf16(charset_, TextToUtf16String(text), /*strict=*/false).value_or("");
}

std::string LocaleEncoding::FromUtf8(std::string_view utf8) const {
  // In a UTF-8 locale the bytes pass unchanged; they also pass unchanged when even lenient
  // decoding fails.
  if (IsUtf8(charset_)) return std::string(utf8);
  std::optional<std::u16string> units = ToUtf16("UTF-8", utf8, /*strict=*/false);
  if (!units) return std::string(utf8);
  return FromUtf16(charset_, *units, /*strict=*/false).value_or("");
}

// Strict both ways: a character the locale's charset cannot hold gives nothing.
std::optional<std::string> LocaleEncoding::FromUtf8Exactly(std::string_view utf8) const {
  std::optional<std::u16string> units = ToUtf16("UTF-8", utf8, /*strict=*/true);
  if (!units) return std::nullopt;
  return FromUtf16(charset_, *units, /*strict=*/true);
}

std::string TextToUtf8(const Text& text) {
  return FromUtf16("UTF-8", TextToUtf16String(text), /*strict=*/false).value_or("");
}

}  // namespace tovrenic
