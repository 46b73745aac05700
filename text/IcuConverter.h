#pragma once

// One owner for ICU converters, so that every one is closed on every path.

#include <unicode/ucnv.h>

#include <memory>

namespace tovrenic {

// The ICU converter for the program's code page: "windows-936" is exactly code page 936 (0x80
// is the euro sign), not plain GBK, GB2312 or GB18030.
inline constexpr const char* kCodePageConverter = "windows-936";

struct IcuConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using IcuConverter = std::unique_ptr<UConverter, IcuConverterCloser>;

// The converter for a character set ICU knows by that name; null otherwise.
inline IcuConverter OpenIcuConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  IcuConverter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

}  // namespace tovrenic
