#include "text/TextConversion.h"

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "text/CodePageTables.h"
#include "text/IcuConverter.h"
#include "text/TextConversionPieces.h"

namespace tovrenic {
namespace {

IcuConverter OpenCodePage() {
  IcuConverter converter = OpenIcuConverter(kCodePageConverter);
  if (!converter) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  return converter;
}

// Composes a base character with the combining marks behind it where Unicode has a precomposed
// character, and leaves everything else alone (compatibility ideographs keep their code points,
// which a full normalisation would change).
std::u16string ComposeSequences(std::u16string_view in) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return std::u16string(in);
  std::u16string out;
  out.reserve(in.size());
  UChar32 last = U_SENTINEL;  // the last code point written to out, while it may still compose
  std::size_t lastAt = 0;
  for (std::size_t i = 0; i < in.size();) {
    UChar32 c;
    U16_NEXT(in.data(), i, in.size(), c);
    if (last >= 0 && unorm2_getCombiningClass(nfc, c) != 0) {
      UChar32 composed = unorm2_composePair(nfc, last, c);
      if (composed >= 0) {
        out.resize(lastAt);
        last = composed;
        char16_t units[2];
        std::size_t n = 0;
        U16_APPEND_UNSAFE(units, n, composed);
        out.append(units, n);
        continue;
      }
    }
    lastAt = out.size();
    last = c;
    char16_t units[2];
    std::size_t n = 0;
    U16_APPEND_UNSAFE(units, n, c);
    out.append(units, n);
  }
  return out;
}

// ICU's one-shot conversions take int32_t lengths, and its streaming ones refuse spans of more
// than 0x3fffffff units, so a text of any size goes through in pieces; the converter keeps a
// character cut at the end of a piece for the next one. Tests shrink the pieces on their own
// thread only.
thread_local std::size_t pieceUnits = kConversionPieceUnits;

template <typename From, typename To, typename Convert>
To* ConvertInPieces(const From* source, const From* sourceEnd, To* target, To* targetEnd,
                    Convert convert) {
  UErrorCode status = U_ZERO_ERROR;
  for (;;) {
    const From* const pieceEnd =
        source + std::min(static_cast<std::size_t>(sourceEnd - source), pieceUnits);
    To* const targetLimit =
        target + std::min(static_cast<std::size_t>(targetEnd - target), pieceUnits);
    const bool last = pieceEnd == sourceEnd;
    convert(&target, targetLimit, &source, pieceEnd, last, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && target != targetEnd) {
      status = U_ZERO_ERROR;
      continue;
    }
    if (U_FAILURE(status)) return nullptr;
    if (last) return target;
  }
}

}  // namespace

void SetConversionPieceUnitsForTesting(std::size_t units) {
  pieceUnits = units == 0 ? kConversionPieceUnits : units;
}

void TextToUtf16String(const Text& text, std::u16string& units) {
  if (CodePageToUtf16ByTable(text.view(), units)) return;
  units.clear();
  if (text.empty()) return;
  IcuConverter converter = OpenCodePage();
  if (!converter) return;
  units.resize(text.size());  // never more units than bytes
  UChar* const begin = reinterpret_cast<UChar*>(units.data());
  const UChar* const end = ConvertInPieces(
      text.data(), text.data() + text.size(), begin, begin + units.size(),
      [&](UChar** target, UChar* limit, const char** source, const char* sourceLimit, bool last,
          UErrorCode* status) {
        ucnv_toUnicode(converter.get(), target, limit, source, sourceLimit, nullptr, last, status);
      });
  units.resize(end == nullptr ? 0 : static_cast<std::size_t>(end - begin));
}

std::u16string TextToUtf16String(const Text& text) {
  std::u16string units;
  TextToUtf16String(text, units);
  return units;
}

Text Utf16StringToText(std::u16string_view utf16) {
  // The table road turns a zero unit into a zero byte, where the text ends.
  if (std::string bytes; AppendUtf16ToCodePageByTable(utf16, bytes)) return Text(std::move(bytes));
  utf16 = utf16.substr(0, utf16.find(u'\0'));
  if (utf16.empty()) return {};
  IcuConverter converter = OpenCodePage();
  if (!converter) return {};
  std::u16string composed = ComposeSequences(utf16);
  std::string out(composed.size() * 2, '\0');  // at most two bytes a unit
  const UChar* const units = reinterpret_cast<const UChar*>(composed.data());
  const char* const end =
      ConvertInPieces(units, units + composed.size(), out.data(), out.data() + out.size(),
                      [&](char** target, char* limit, const UChar** source,
                          const UChar* sourceLimit, bool last, UErrorCode* status) {
                        ucnv_fromUnicode(converter.get(), target, limit, source, sourceLimit,
                                         nullptr, last, status);
                      });
  if (end == nullptr) return {};
  out.resize(static_cast<std::size_t>(end - out.data()));
  return Text(std::move(out));
}

Utf16ToTextBuilder::Utf16ToTextBuilder() : inUtf16_(!CodePageTablesInUse(0)) {}

void Utf16ToTextBuilder::Reserve(std::size_t units) {
  if (bytes_.empty() && units_.empty()) inUtf16_ = !CodePageTablesInUse(units);
  if (inUtf16_) {
    units_.reserve(units);
  } else {
    bytes_.reserve(units + units / 2);
  }
}

void Utf16ToTextBuilder::Append(std::u16string_view units) {
  if (units.empty()) return;
  if (!inUtf16_) {
    if (AppendUtf16ToCodePageByTable(units, bytes_)) return;
    // The bytes so far came from the tables, so they go back to the same units.
    if (!CodePageToUtf16ByTable(bytes_, units_)) units_ = TextToUtf16String(Text(bytes_));
    inUtf16_ = true;
  }
  units_ += units;
}

Text Utf16ToTextBuilder::Finish() {
  return inUtf16_ ? Utf16StringToText(units_) : Text(std::move(bytes_));
}

}  // namespace tovrenic
