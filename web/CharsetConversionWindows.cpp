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
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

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

// Stateful code pages (ISO-2022-JP, ISO-2022-KR, HZ, UTF-7): a piece cut from one would lose
// the state the bytes before it set, so such a page converts in one piece.
bool Stateful(UINT codePage) {
  return codePage == 50220 || codePage == 50225 || codePage == 52936 || codePage == CP_UTF7;
}

// Where the next piece of a page ends, at most limit bytes in, so that no character is cut: for
// UTF-16 on a unit (a surrogate pair the builder keeps together); for UTF-8 before a byte that
// starts a character; for the other multi-byte code pages behind a byte below 0x30 (spaces,
// line ends, quotes, slashes), which no code page uses within a character; single-byte code
// pages anywhere.
std::size_t PieceEnd(std::string_view page, UINT codePage, std::size_t limit) {
  if (page.size() <= limit || Stateful(codePage)) return page.size();
  if (codePage == kUtf16Little || codePage == kUtf16Big) return limit & ~std::size_t{1};
  CPINFO info{};
  if (codePage != CP_UTF8 && GetCPInfo(codePage, &info) && info.MaxCharSize == 1) return limit;
  const auto byte = [page](std::size_t at) { return static_cast<unsigned char>(page[at]); };
  for (std::size_t end = limit; end > limit / 2; --end) {
    if (codePage == CP_UTF8 ? (byte(end) & 0xC0) != 0x80 : byte(end - 1) < 0x30) return end;
  }
  return limit;  // no such byte in half a piece: not text of that code page anyway
}

// Appends the UTF-16 of one piece of a page to units; false when the system cannot convert it.
bool AppendWide(std::string_view piece, UINT codePage, std::u16string& units) {
  if (codePage == kUtf16Little || codePage == kUtf16Big) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    for (std::size_t i = 0; i + 1 < piece.size(); i += 2) {
      units.push_back(static_cast<char16_t>(codePage == kUtf16Big ? (p[i] << 8 | p[i + 1])
                                                                  : (p[i + 1] << 8 | p[i])));
    }
    return true;
  }
  if (piece.size() > INT_MAX) return false;
  const int size = static_cast<int>(piece.size());
  const int needed = MultiByteToWideChar(codePage, 0, piece.data(), size, nullptr, 0);
  if (needed <= 0) return piece.empty();
  const std::size_t at = units.size();
  units.resize(at + static_cast<std::size_t>(needed));
  MultiByteToWideChar(codePage, 0, piece.data(), size, reinterpret_cast<wchar_t*>(&units[at]),
                      needed);
  return true;
}

}  // namespace

// The page goes through in pieces of a megabyte, each to UTF-16 and on into GBK, so that beside
// the page only its GBK text grows. The GBK text takes no more bytes than a UTF-8, UTF-16 or
// double-byte page it comes from; a single-byte page may grow it.
std::optional<Text> ConvertToGbk(const Bytes& body, const Text& charset) {
  const UINT codePage = CodePageOf(charset);
  if (codePage == 0 ||
      (codePage != kUtf16Little && codePage != kUtf16Big && !IsValidCodePage(codePage))) {
    return std::nullopt;
  }
  Utf16ToTextBuilder text;
  text.Reserve(body.size());
  std::string_view rest(body.data(), body.size());
  std::u16string units;
  while (!rest.empty()) {
    const std::size_t end = PieceEnd(rest, codePage, kPieceBytes);
    units.clear();
    if (!AppendWide(rest.substr(0, end), codePage, units)) return std::nullopt;
    rest.remove_prefix(end);
    text.Append(units);
    if (units.find(u'\0') != std::u16string::npos) break;  // the text ends there
  }
  return text.Finish();
}

}  // namespace tovrenic
