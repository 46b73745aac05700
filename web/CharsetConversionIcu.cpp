#include <unicode/ucnv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/IcuConverter.h"
#include "web/CharsetConversion.h"

namespace tovrenic {
namespace {

// Names of GB2312 and GBK (the IANA names and aliases, and the common x- and EUC spellings), in
// lower case. Windows reads them all as code page 936; ICU reads several as plain GB2312, which
// lacks characters headlines use (the middle dot A1A4, the apostrophe A3A7) and maps the dash
// A1AA elsewhere. They all go through the program's own code page converter.
constexpr std::string_view kCodePage936Names[] = {
    "gb2312",    "csgb2312",        "gb_2312-80", "gb2312-80", "gb231280", "csgb231280",
    "iso-ir-58", "csiso58gb231280", "chinese",    "cn-gb",     "euc-cn",   "x-euc-cn",
    "gbk",       "csgbk",           "x-gbk",      "cp936",     "ms936",    "windows-936"};

constexpr std::size_t kPivotUnits = 4096;

// The ICU converter name for a declared character set.
std::string ConverterName(const Text& charset) {
  std::string lower = charset.str();
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view name : kCodePage936Names) {
    if (lower == name) return kCodePageConverter;
  }
  return charset.str();
}

}  // namespace

std::optional<Text> ConvertToGbk(const Bytes& body, const Text& charset) {
  IcuConverter from = OpenIcuConverter(ConverterName(charset).c_str());
  IcuConverter to = OpenIcuConverter(kCodePageConverter);
  if (!from || !to) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(to.get(), "?", 1, &status);

  // A character takes at least the source's smallest character size and gives at most two GBK
  // bytes. A source that yields several characters from one sequence grows the buffer below.
  const std::size_t minCharSize = static_cast<std::size_t>(ucnv_getMinCharSize(from.get()));
  std::string out(2 * body.size() / (minCharSize > 0 ? minCharSize : 1) + 16, '\0');

  const char* source = body.data();
  const char* const sourceLimit = source + body.size();
  char* target = out.data();
  UChar pivot[kPivotUnits];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  bool reset = true;
  for (;;) {
    status = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, sourceLimit,
                   pivot, &pivotSource, &pivotTarget, pivot + kPivotUnits, reset, true, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    // Go on where the conversion stopped: the converters and the pivot keep their state.
    const std::size_t written = static_cast<std::size_t>(target - out.data());
    out.resize(out.size() * 2);
    target = out.data() + written;
    reset = false;
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - out.data()));
  return Text(std::move(out));  // cut at the first zero byte
}

}  // namespace tovrenic
