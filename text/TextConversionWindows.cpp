// The conversions between code page 936 and UTF-16 through the system's own MultiByteToWideChar
// and WideCharToMultiByte, as the program's Windows build makes them.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/GbkText.h"
#include "text/TextConversion.h"
#include "text/TextConversionPieces.h"

namespace tovrenic {
namespace {

constexpr UINT kCodePage = 936;

// The system's calls take int lengths, so a text of any size goes through in pieces: GBK text
// cut on a character boundary, UTF-16 never between the two halves of a surrogate pair. Tests
// shrink the pieces on their own thread only.
thread_local std::size_t pieceUnits = kConversionPieceUnits;

std::size_t Utf16PieceEnd(std::u16string_view units, std::size_t limit) {
  if (units.size() <= limit) return units.size();
  // A low surrogate, or a combining mark that WC_COMPOSITECHECK may join to the character before
  // it, starts no piece: the piece ends before the character they belong to, or, when that is
  // its first, behind them.
  const auto belongsBefore = [units](std::size_t at) {
    return at < units.size() && ((units[at] >= 0xDC00 && units[at] <= 0xDFFF) ||
                                 (units[at] >= 0x0300 && units[at] <= 0x036F));
  };
  std::size_t end = limit;
  while (end > 1 && belongsBefore(end)) --end;
  while (belongsBefore(end)) ++end;
  return end;
}

void AppendWide(std::string_view bytes, std::u16string& units) {
  const int n = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(kCodePage, 0, bytes.data(), n, nullptr, 0);
  if (needed <= 0) return;
  const std::size_t at = units.size();
  units.resize(at + static_cast<std::size_t>(needed));
  MultiByteToWideChar(kCodePage, 0, bytes.data(), n, reinterpret_cast<wchar_t*>(&units[at]),
                      needed);
}

void AppendConverted(std::u16string_view units, DWORD flags, std::string& bytes) {
  if (units.empty()) return;
  const int n = static_cast<int>(units.size());
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int needed = WideCharToMultiByte(kCodePage, flags, wide, n, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  const std::size_t at = bytes.size();
  bytes.resize(at + static_cast<std::size_t>(needed));
  WideCharToMultiByte(kCodePage, flags, wide, n, &bytes[at], needed, nullptr, nullptr);
}

// Whether a unit may be joined to the character before it by WC_COMPOSITECHECK: anything outside
// the blocks that hold no combining character (Latin up to the combining marks, punctuation and
// symbols, the CJK blocks but their tone and voicing marks, Hangul syllables, private use, the
// compatibility and full-width forms). Surrogates count as joining, whatever they make.
bool MayJoin(char16_t unit) {
  return !(unit < 0x0300 || (unit >= 0x2000 && unit < 0x20D0) ||
           (unit >= 0x2100 && unit < 0x2C00) || (unit >= 0x2E80 && unit < 0x302A) ||
           (unit >= 0x3030 && unit < 0x3099) || (unit >= 0x309B && unit < 0xA000) ||
           (unit >= 0xAC00 && unit < 0xD7A4) || (unit >= 0xE000 && unit < 0xFB00) ||
           (unit >= 0xFE30 && unit < 0xFE50) || (unit >= 0xFF00 && unit < 0xFFF0));
}

// To code page 936 with WC_COMPOSITECHECK, so that a character and the marks after it become the
// precomposed character GBK has. The system checks character by character, at ten times the
// cost of the conversion, so only the runs of joining units go through the check, each with the
// character before it; the text between them, where nothing can join, converts plainly to the
// same bytes.
void AppendNarrow(std::u16string_view units, std::string& bytes) {
  std::size_t at = 0;
  while (at < units.size()) {
    std::size_t joining = at;
    while (joining < units.size() && !MayJoin(units[joining])) ++joining;
    const std::size_t base = joining > at && joining < units.size() ? joining - 1 : joining;
    AppendConverted(units.substr(at, base - at), 0, bytes);
    std::size_t end = joining;
    while (end < units.size() && MayJoin(units[end])) ++end;
    AppendConverted(units.substr(base, end - base), WC_COMPOSITECHECK, bytes);
    at = end;
  }
}

// In pieces that the system's int lengths take, each cut where nothing joins across it.
void AppendInPieces(std::u16string_view utf16, std::string& bytes) {
  while (!utf16.empty()) {
    const std::size_t piece = std::max<std::size_t>(Utf16PieceEnd(utf16, pieceUnits), 1);
    AppendNarrow(utf16.substr(0, piece), bytes);
    utf16.remove_prefix(piece);
  }
}

// Where the units may be cut without knowing what follows them: before the last unit that joins
// nothing before it. Where a long run of joining units (a page of Cyrillic without a space)
// leaves none within a piece, the cut that Utf16StringToText makes between its pieces.
std::size_t HeldUnitsStart(std::u16string_view units) {
  const std::size_t lowest = units.size() > pieceUnits ? units.size() - pieceUnits : 0;
  for (std::size_t at = units.size(); at > lowest; --at) {
    if (!MayJoin(units[at - 1])) return at - 1;
  }
  return lowest == 0 ? 0 : Utf16PieceEnd(units, units.size() - 1);
}

bool EndedAtZero(const std::string& bytes) {
  return !bytes.empty() && bytes.back() == '\0';
}

}  // namespace

void SetConversionPieceUnitsForTesting(std::size_t units) {
  pieceUnits = units == 0 ? kConversionPieceUnits : units;
}

void TextToUtf16String(const Text& text, std::u16string& units) {
  units.clear();
  std::string_view rest = text.view();
  units.reserve(rest.size());
  while (!rest.empty()) {
    std::size_t piece = CharacterBoundaryBefore(rest, pieceUnits);
    if (piece == 0) piece = rest.size() == 1 ? 1 : 2;  // a piece of one character at least
    AppendWide(rest.substr(0, piece), units);
    rest.remove_prefix(piece);
  }
}

std::u16string TextToUtf16String(const Text& text) {
  std::u16string units;
  TextToUtf16String(text, units);
  return units;
}

Text Utf16StringToText(std::u16string_view utf16) {
  utf16 = utf16.substr(0, utf16.find(u'\0'));
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  AppendInPieces(utf16, bytes);
  return Text(std::move(bytes));
}

// The pieces are converted as they come, but for the units at their end from the last one that
// nothing before it can join: the next piece may begin with a mark that joins them. So the text
// is never held in UTF-16 whole, and comes out as Utf16StringToText gives it for the whole. A
// zero unit ends the text: a zero byte behind the bytes says so, since no converted character
// gives one.
Utf16ToTextBuilder::Utf16ToTextBuilder() = default;

// A byte a unit, as ASCII takes; text of wider characters grows the bytes as it comes.
void Utf16ToTextBuilder::Reserve(std::size_t units) {
  bytes_.reserve(units);
}

void Utf16ToTextBuilder::Append(std::u16string_view units) {
  if (EndedAtZero(bytes_)) return;
  const std::size_t zero = units.find(u'\0');
  units_ += units.substr(0, zero);
  const std::size_t heldFrom =
      zero == std::u16string_view::npos ? HeldUnitsStart(units_) : units_.size();
  AppendInPieces(std::u16string_view(units_).substr(0, heldFrom), bytes_);
  units_.erase(0, heldFrom);
  if (zero != std::u16string_view::npos) bytes_.push_back('\0');
}

Text Utf16ToTextBuilder::Finish() {
  if (!EndedAtZero(bytes_)) AppendInPieces(units_, bytes_);
  units_.clear();
  return Text(std::move(bytes_));  // cut at the zero byte, where there is one
}

}  // namespace tovrenic
