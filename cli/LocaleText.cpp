#include "cli/LocaleText.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <utility>

#include "cli/System.h"
#include "text/IcuConverter.h"
#include "text/TextConversion.h"

namespace tovrenic {
namespace {

bool IsAscii(const std::string& charset) {
  return charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII";
}

bool IsUtf8(const std::string& charset) {
  return ucnv_compareNames(charset.c_str(), "UTF-8") == 0;
}

// ICU's streaming calls take the whole input by its pointers, so a text of any size converts;
// the output grows a buffer at a time.
constexpr std::size_t kBufferUnits = 16384;

// Bytes to UTF-16; with strict, a byte sequence invalid in the charset gives nothing.
std::optional<std::u16string> ToUtf16(const std::string& charset, std::string_view bytes,
                                      bool strict) {
  IcuConverter converter = OpenIcuConverter(charset.c_str());
  if (!converter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  if (strict) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  }
  std::u16string units;
  units.reserve(bytes.size());
  const char* source = bytes.data();
  UChar buffer[kBufferUnits];
  do {
    status = U_ZERO_ERROR;
    UChar* target = buffer;
    ucnv_toUnicode(converter.get(), &target, buffer + kBufferUnits, &source,
                   bytes.data() + bytes.size(), nullptr, /*flush=*/true, &status);
    units.append(reinterpret_cast<const char16_t*>(buffer),
                 static_cast<std::size_t>(target - buffer));
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  if (U_FAILURE(status)) return std::nullopt;
  return units;
}

// UTF-16 to the charset; with strict, a character the charset lacks gives nothing, otherwise
// it becomes the charset's substitute.
std::optional<std::string> FromUtf16(const std::string& charset, std::u16string_view units,
                                     bool strict) {
  IcuConverter converter = OpenIcuConverter(charset.c_str());
  if (!converter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  if (strict) {
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
  }
  std::string bytes;
  bytes.reserve(units.size() * 2);
  const UChar* source = reinterpret_cast<const UChar*>(units.data());
  char buffer[kBufferUnits];
  do {
    status = U_ZERO_ERROR;
    char* target = buffer;
    ucnv_fromUnicode(converter.get(), &target, buffer + kBufferUnits, &source,
                     reinterpret_cast<const UChar*>(units.data() + units.size()), nullptr,
                     /*flush=*/true, &status);
    bytes.append(buffer, static_cast<std::size_t>(target - buffer));
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  if (U_FAILURE(status)) return std::nullopt;
  return bytes;
}

}  // namespace

LocaleEncoding::LocaleEncoding(std::string charset)
    : charset_(IsAscii(charset) || !OpenIcuConverter(charset.c_str()) ? "UTF-8"
                                                                      : std::move(charset)) {}

LocaleEncoding LocaleEncoding::Current() {
  return LocaleEncoding(LocaleCharset());
}

std::optional<Text> LocaleEncoding::ToText(std::string_view bytes) const {
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  std::optional<std::u16string> units = ToUtf16(charset_, bytes, /*strict=*/true);
  if (!units) return std::nullopt;
  return Utf16StringToText(*units);
}

std::string LocaleEncoding::FromText(const Text& text) const {
  return FromUtf16(charset_, TextToUtf16String(text), /*strict=*/false).value_or("");
}

std::string LocaleEncoding::FromUtf8(std::string_view utf8) const {
  if (IsUtf8(charset_)) return std::string(utf8);
  std::optional<std::u16string> units = ToUtf16("UTF-8", utf8, /*strict=*/false);
  if (!units) return std::string(utf8);
  return FromUtf16(charset_, *units, /*strict=*/false).value_or("");
}

std::optional<std::string> LocaleEncoding::FromUtf8Exactly(std::string_view utf8) const {
  std::optional<std::u16string> units = ToUtf16("UTF-8", utf8, /*strict=*/true);
  if (!units) return std::nullopt;
  return FromUtf16(charset_, *units, /*strict=*/true);
}

std::string TextToUtf8(const Text& text) {
  return FromUtf16("UTF-8", TextToUtf16String(text), /*strict=*/false).value_or("");
}

}  // namespace tovrenic
