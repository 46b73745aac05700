/*
 * Implements the charset conversions with ICU converters. Each call opens its own converter by
 * name and feeds the whole input through ICU's streaming functions into a fixed stack buffer,
 * appending each filled buffer to the result. Strict mode installs ICU's stop callback, so a bad
 * byte sequence or a missing character fails the conversion instead of being substituted.
 */
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstddef>

#include "cli/Charsets.h"
#include "text/IcuConverter.h"

namespace tovrenic {
namespace {

// ICU's streaming calls take the whole input by its pointers, so a text of any size converts;
// the output grows a buffer at a time.
constexpr std::size_t kBufferUnits = 16384;

}  // namespace

bool KnownCharset(const std::string& charset) {
  // A name ICU cannot open as a converter counts as unknown.
  return OpenIcuConverter(charset.c_str()) != nullptr;
}

bool SameCharset(const std::string& a, const std::string& b) {
  // Names are compared the way ICU matches converter names, so case and separators do not count.
  return ucnv_compareNames(a.c_str(), b.c_str()) == 0;
}

std::optional<std::u16string> ToUtf16(const std::string& charset, std::string_view bytes,
                                      bool strict) {
  IcuConverter converter = OpenIcuConverter(charset.c_str());
  if (!converter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  if (strict) {
    // The stop callback makes the first invalid sequence fail the call; without it ICU substitutes
    // and carries on.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  }
  std::u16string units;
  units.reserve(bytes.size());
  const char* source = bytes.data();
  UChar buffer[kBufferUnits];
  do {
    // The status is reset each round, because ICU calls do nothing when handed a failure already.
    // An overflow means the buffer filled with input left over, and source has moved past what was
    // consumed.
    status = U_ZERO_ERROR;
    UChar* target = buffer;
    ucnv_toUnicode(converter.get(), &target, buffer + kBufferUnits, &source,
                   bytes.data() + bytes.size(), nullptr, /*flush=*/true, &status);
    units.append(reinterpret_cast<const char16_t*>(buffer),
                 static_cast<std::size_t>(target - buffer));
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  // Any failure other than the overflow that drives the loop, such as an invalid sequence under
  // strict, gives nothing.
  if (U_FAILURE(status)) return std::nullopt;
  return units;
}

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
    // The same loop runs in the other direction: after each full buffer, source points at the
    // first unit not yet converted.
    status = U_ZERO_ERROR;
    char* target = buffer;
    ucnv_fromUnicode(converter.get(), &target, buffer + kBufferUnits, &source,
                     reinterpret_cast<const UChar*>(units.data() + units.size()), nullptr,
                     /*flush=*/true, &status);
    bytes.append(buffer, static_cast<std::size_t>(target - buffer));
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  // Under strict, a character the charset lacks ends here as a failure rather than as the
  // substitute.
  if (U_FAILURE(status)) return std::nullopt;
  return bytes;
}

}  // namespace tovrenic
