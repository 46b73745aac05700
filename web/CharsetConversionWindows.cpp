// A page's declared character set to code page 936 on Windows: the name to a code page, as the
// system's own character-set database names them, then MultiByteToWideChar and
// WideCharToMultiByte.

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/TextConversion.h"
#include "web/CharsetConversion.h"

namespace tovrenic {
namespace {

constexpr UINT kCodePage936 = 936;
constexpr UINT kUtf16Little = 1200;
constexpr UINT kUtf16Big = 1201;

struct CharsetName {
  std::string_view name;  // in lower case
  UINT codePage;
};

// The names pages declare, in lower case, with the code page Windows reads each as.
constexpr CharsetName kCharsets[] = {
    {"utf-8", CP_UTF8},
    {"utf8", CP_UTF8},
    {"unicode-1-1-utf-8", CP_UTF8},
    {"utf-7", CP_UTF7},
    {"utf-16", kUtf16Little},
    {"utf-16le", kUtf16Little},
    {"unicode", kUtf16Little},
    {"utf-16be", kUtf16Big},
    {"unicodefffe", kUtf16Big},
    {"gb2312", kCodePage936},
    {"csgb2312", kCodePage936},
    {"gb_2312-80", kCodePage936},
    {"gb2312-80", kCodePage936},
    {"gb231280", kCodePage936},
    {"csgb231280", kCodePage936},
    {"iso-ir-58", kCodePage936},
    {"csiso58gb231280", kCodePage936},
    {"chinese", kCodePage936},
    {"cn-gb", kCodePage936},
    {"euc-cn", kCodePage936},
    {"x-euc-cn", kCodePage936},
    {"gbk", kCodePage936},
    {"csgbk", kCodePage936},
    {"x-gbk", kCodePage936},
    {"cp936", kCodePage936},
    {"ms936", kCodePage936},
    {"windows-936", kCodePage936},
    {"gb18030", 54936},
    {"hz-gb-2312", 52936},
    {"big5", 950},
    {"csbig5", 950},
    {"x-x-big5", 950},
    {"big5-hkscs", 950},
    {"cn-big5", 950},
    {"shift_jis", 932},
    {"shift-jis", 932},
    {"sjis", 932},
    {"x-sjis", 932},
    {"ms_kanji", 932},
    {"windows-31j", 932},
    {"euc-jp", 20932},
    {"x-euc-jp", 20932},
    {"iso-2022-jp", 50220},
    {"euc-kr", 949},
    {"ks_c_5601-1987", 949},
    {"iso-2022-kr", 50225},
    {"us-ascii", 20127},
    {"ascii", 20127},
    {"iso-8859-1", 28591},
    {"latin1", 28591},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},
    {"iso-8859-13", 28603},
    {"iso-8859-15", 28605},
    {"koi8-r", 20866},
    {"koi8-u", 21866},
    {"windows-874", 874},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"windows-1252", 1252},
    {"windows-1253", 1253},
    {"windows-1254", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
    {"tis-620", 874},
};

// The code page a declared name stands for; 0 for a name the table lacks.
UINT CodePageOf(const Text& charset) {
  std::string lower = charset.str();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const CharsetName& known : kCharsets) {
    if (known.name == lower) return known.codePage;
  }
  return 0;
}

// The UTF-16 of a UTF-16 page, in the byte order named; a last odd byte is dropped.
std::wstring Utf16Units(const Bytes& body, bool bigEndian) {
  std::wstring units;
  units.reserve(body.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(body.data());
  for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
    units.push_back(
        static_cast<wchar_t>(bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
  }
  return units;
}

std::optional<std::wstring> WideOf(const Bytes& body, UINT codePage) {
  if (codePage == kUtf16Little || codePage == kUtf16Big) {
    return Utf16Units(body, codePage == kUtf16Big);
  }
  if (body.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(body.size());
  const int needed = MultiByteToWideChar(codePage, 0, body.data(), size, nullptr, 0);
  if (needed <= 0) return body.empty() ? std::optional<std::wstring>(std::wstring()) : std::nullopt;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, body.data(), size, wide.data(), needed);
  return wide;
}

}  // namespace

std::optional<Text> ConvertToGbk(const Bytes& body, const Text& charset) {
  const UINT codePage = CodePageOf(charset);
  if (codePage == 0 ||
      (codePage != kUtf16Little && codePage != kUtf16Big && !IsValidCodePage(codePage))) {
    return std::nullopt;
  }
  const std::optional<std::wstring> wide = WideOf(body, codePage);
  if (!wide) return std::nullopt;
  // Up to the first U+0000, as every UTF-16 text becomes GBK text.
  return Utf16StringToText(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide->data()), wide->size()));
}

}  // namespace tovrenic
