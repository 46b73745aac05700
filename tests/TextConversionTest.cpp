// The conversions between code page 936 and UTF-16, on each system with its own converter:
// checked against ICU's on Linux, through the system's code page functions on Windows (under
// Wine here).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextConversion.h"
#include "text/TextConversionPieces.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef _WIN32
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include "text/CodePageTables.h"
#include "text/IcuConverter.h"
#endif

namespace tovrenic {
namespace {

// A character beyond the BMP that GBK lacks: ICU puts one "?" for it, Windows' code page
// conversion one for each of its two UTF-16 units.
#ifdef _WIN32
constexpr const char* kBeyondTheBmp = "??";
#else
constexpr const char* kBeyondTheBmp = "?";
#endif

std::string Le(std::u16string units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST(TextConversion, GbkToUtf16AndBack) {
  struct Case {
    const char* gbk;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xCA\xAF\xBC\xD2\xD7\xAF", u"石家庄"},
      {"\x80", u"\u20AC"},                       // code page 936 has the euro sign at 0x80
      {"\xA9\xA5\r\n\xA1\xE6", u"\u2501\r\n℃"},  // box drawing, CR LF, degree sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(TextToUtf16String(Text(c.gbk)), c.utf16);
    EXPECT_EQ(Utf16StringToText(c.utf16), Text(c.gbk));
    EXPECT_EQ(TextToUtf16(Text(c.gbk)), Bytes(Le(c.utf16 + u'\0')));
    EXPECT_EQ(Utf16ToText(TextToUtf16(Text(c.gbk))), Text(c.gbk));
  }
}

// Every double-byte character of code page 936 (lead bytes 81 to FE, trail bytes 40 to FE without
// 7F), GB2312 and the user-defined areas included, goes to one UTF-16 unit and back unchanged.
TEST(TextConversion, EveryDoubleByteCharacterRoundTrips) {
  std::string every;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      every += static_cast<char>(lead);
      every += static_cast<char>(trail);
    }
  }
  const std::u16string units = TextToUtf16String(Text(every));
  EXPECT_EQ(units.size(), every.size() / 2);
  EXPECT_EQ(units.find(u'\uFFFD'), std::u16string::npos);
  EXPECT_EQ(Utf16StringToText(units), Text(every));
}

#ifndef _WIN32
// The program's code page converter used directly, one call per text, as the reference.
class Reference {
 public:
  Reference() {
    UErrorCode status = U_ZERO_ERROR;
    converter_.reset(ucnv_open(kCodePageConverter, &status));
    ucnv_setSubstChars(converter_.get(), "?", 1, &status);
  }
  std::u16string ToUtf16(std::string_view bytes) const {
    std::u16string out(bytes.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(ucnv_toUChars(
        converter_.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
        bytes.data(), static_cast<int32_t>(bytes.size()), &status)));
    return out;
  }
  std::string FromUtf16(std::u16string_view units) const {
    std::string out(units.size() * 2, '\0');
    UErrorCode status = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(
        ucnv_fromUChars(converter_.get(), out.data(), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(units.data()),
                        static_cast<int32_t>(units.size()), &status)));
    return out;
  }

 private:
  struct Closer {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };
  std::unique_ptr<UConverter, Closer> converter_;
};

// Long texts take a faster road, by tables read from the converter, wherever they cover the
// text; wherever they do, the result is the converter's. Checked on every byte alone and with
// every byte behind it, and on every UTF-16 unit (behind 中 nothing composes). Every GBK
// character and every unit that GBK has go by the tables.
TEST(TextConversion, TablesAgreeWithTheConverter) {
  ASSERT_TRUE(CodePageTablesInUse(kTableThreshold));
  const Reference reference;
  for (int first = 1; first <= 0xFF; ++first) {
    // Behind an ASCII byte the next byte stands alone, and that case is covered on its own.
    for (int second = 0; second <= (first < 0x80 ? 0 : 0xFF); ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second != 0) bytes += static_cast<char>(second);
      bytes += "a";
      // GBK characters only: 80 (the euro sign) and FF stand alone, a lead byte 81 to FE takes
      // a trail byte 40 to FE but 7F, which is the "a" where there is no second byte.
      const int trail = second != 0 ? second : 'a';
      const bool gbk =
          first <= 0x80 || first == 0xFF || (trail >= 0x40 && trail != 0x7F && trail != 0xFF);
      std::u16string units = u"left over";
      ASSERT_EQ(CodePageToUtf16ByTable(bytes, units), gbk) << std::hex << first << " " << second;
      if (gbk) {
        ASSERT_EQ(units, reference.ToUtf16(bytes)) << std::hex << first << " " << second;
      }
    }
  }
  for (int unit = 1; unit <= 0xFFFF; ++unit) {
    const std::u16string units = {u'中', static_cast<char16_t>(unit), u'b'};
    const std::string expected = reference.FromUtf16(units);
    std::string bytes = "x";
    if (AppendUtf16ToCodePageByTable(units, bytes)) {
      ASSERT_EQ(bytes, "x" + expected) << std::hex << unit;
    } else {
      ASSERT_EQ(bytes, "x");
      // Left out are only units that do not come back from their bytes (what GBK lacks, what
      // it writes with the code of another character) and combining marks, which may compose.
      ASSERT_TRUE(reference.ToUtf16(expected) != units ||
                  u_getCombiningClass(static_cast<UChar32>(unit)) != 0)
          << std::hex << unit;
    }
  }
}

#endif

// Built piece by piece, the text is the one the concatenation gives, also where a piece needs
// what only the whole string shows: a combining mark behind the last piece's character.
TEST(TextConversion, BuilderGivesTheTextOfTheConcatenation) {
  const std::vector<std::vector<std::u16string>> cases = {
      {u"石家庄", u"", u" abc"},
      {u"caf", u"e", u"\u0301", u" 中"},          // composes across pieces into é
      {u"a", u"\U0001F600", u"中b"},              // what GBK lacks, then plain pieces again
      {u"ab", std::u16string(u"c\0d", 3), u"e"},  // the text ends at a zero unit
      {u"\u304B", u"\u3099\u304B", u"\u3099"},    // kana and voicing marks join into が
      {u"a\xD83D",
       u"\xDE00"
       u"b"},  // a surrogate pair split between pieces
      {u"\u0416\u0416\u0416", u"\u0416\u0308", u"\u0416 ", u"x"},  // a run of joining units
      {std::u16string(u"ab\0", 3), u"", u"cd"},  // nothing after the zero unit counts
      {},
  };
  // Also with conversion pieces of two units, where a run of joining units outgrows a piece.
  for (const std::size_t pieceUnits : {std::size_t{0}, std::size_t{2}}) {
    for (const auto& pieces : cases) {
      std::u16string whole;
      for (const std::u16string& piece : pieces) whole += piece;
      const Text expected = Utf16StringToText(whole);
      SetConversionPieceUnitsForTesting(pieceUnits);
      Utf16ToTextBuilder builder;
      for (const std::u16string& piece : pieces) builder.Append(piece);
      EXPECT_EQ(builder.Finish(), expected) << pieceUnits << " " << pieces.size();
      SetConversionPieceUnitsForTesting(0);
    }
  }
}

#ifdef _WIN32
// The Windows program takes its arguments, message files and console in the ANSI code page: on
// the systems it is made for, and in the tests' Wine (LC_ALL=zh_CN.UTF-8), that is 936.
TEST(TextConversion, TheSystemsAnsiCodePageIs936) {
  EXPECT_EQ(GetACP(), 936u);
}
#endif

TEST(TextConversion, EmptyTextGivesEmptyBytesWithoutZeroUnit) {
  EXPECT_TRUE(TextToUtf16(Text()).empty());
  EXPECT_TRUE(Utf16ToText(Bytes()).empty());
}

TEST(TextConversion, Utf16StopsAtFirstZeroUnitOrTakesAllWithoutOne) {
  EXPECT_EQ(Utf16ToText(Bytes(Le(u"ab\0cd"))), Text("ab"));
  EXPECT_EQ(Utf16ToText(Bytes(Le(u"host"))), Text("host"));
  // An odd trailing byte is no unit.
  EXPECT_EQ(Utf16ToText(Bytes(Le(u"ab") + "c")), Text("ab"));
}

TEST(TextConversion, ComposesSequencesAndMarksWhatGbkLacks) {
  // e + combining acute becomes the precomposed é that GBK has (A8 A6).
  EXPECT_EQ(Utf16StringToText(u"e\u0301"), Text("\xA8\xA6"));
  // Characters outside code page 936 become "?".
  EXPECT_EQ(Utf16StringToText(u"a\U0001F600b"), Text(std::string("a") + kBeyondTheBmp + "b"));
  // A compatibility ideograph that GBK has keeps its own code point.
  EXPECT_EQ(TextToUtf16String(Utf16StringToText(u"\uFA0C")), u"\uFA0C");
}

#ifdef _WIN32
// Only the runs where a mark may join the character before it go through the system's
// composition check; every text converts to the bytes one checked call over all of it gives:
// marks after Latin letters, kana voicing marks, Hangul jamo, marks first and last, two marks on
// one letter, surrogate pairs, and long plain runs between them.
TEST(TextConversion, TheCompositionCheckGivesWhatOneCheckedCallGives) {
  const std::u16string texts[] = {
      u"e\u0301",
      u"\u0301e",
      u"中文e\u0301中文a\u0300\u0301o\u0308",
      u"\u304B\u3099\u30CF\u309A中",
      u"\u1100\u1161\u11A8한글",
      u"石家庄\U0001F600\u0301b",
      u"\u6E29\u5EA6\uFF1A-2\u2103 \u6674\u3002\u302A",
      u"\u0041\u030A\u212B\u00C5",
      u"plain text, nothing joins\r\n",
  };
  for (const std::u16string& text : texts) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int n = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(936, WC_COMPOSITECHECK, wide, n, nullptr, 0, nullptr, nullptr);
    std::string expected(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(936, WC_COMPOSITECHECK, wide, n, expected.data(), size, nullptr, nullptr);
    EXPECT_EQ(Utf16StringToText(text), Text(expected)) << Text(expected).size();
  }
}
#endif

// A text of 2 GiB or more goes to ICU in pieces; with pieces of a few units the same cuts fall
// inside double-byte characters, surrogate pairs and substituted characters of a small text.
TEST(TextConversion, PiecesCutInsideCharactersConvertAsOneWhole) {
  const std::u16string utf16 = u"石家庄a\U0001F600b━\r\n℃e\u0301x\u20AC";
  const Text gbk = Utf16StringToText(utf16);
  const Text broken("\xCA\xAFz\xFF\xCA");  // a lead byte before ASCII, and one at the end
  const std::u16string brokenUtf16 = TextToUtf16String(broken);
  for (std::size_t units = 1; units <= 5; ++units) {
    SCOPED_TRACE(units);
    SetConversionPieceUnitsForTesting(units);
    EXPECT_EQ(Utf16StringToText(utf16), gbk);
    EXPECT_EQ(TextToUtf16String(gbk),
              u"石家庄a" + TextToUtf16String(Text(kBeyondTheBmp)) + u"b━\r\n℃\u00E9x\u20AC");
    EXPECT_EQ(TextToUtf16String(broken), brokenUtf16);
  }
  SetConversionPieceUnitsForTesting(0);
}

}  // namespace
}  // namespace tovrenic
