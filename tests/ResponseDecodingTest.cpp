#include <gtest/gtest.h>

#include "tests/TextPrinters.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "regex/RegexObject.h"
#include "text/TextPrimitives.h"
#include "web/CharsetConversion.h"
#include "web/ResponseDecoding.h"

namespace tovrenic {

namespace {

// The same words in UTF-8 (this file's encoding) and in GBK.
const std::string kWeatherUtf8 = "今日天气";
const std::string kWeatherGbk = "\xBD\xF1\xC8\xD5\xCC\xEC\xC6\xF8";
const Text kTianqiGbk("\xCC\xEC\xC6\xF8");  // 天气, a marker the scrapers search for

// A control whose pending messages count their calls.
class DecodeResponseBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control.pendingMessages = [this] { ++calls; };
  }

  Text Decode(const std::string& body) { return DecodeResponseBody(Bytes(body), regex, control); }

  RegexObject regex;
  RequestControl control;
  int calls = 0;
};

TEST_F(DecodeResponseBodyTest, Utf8PageDeclaringUtf8ComesBackAsGbk) {
  const std::string head =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "</head><body><p>";
  Text text = Decode(head + kWeatherUtf8 + "</p></body></html>");
  EXPECT_EQ(text, Text(head + kWeatherGbk + "</p></body></html>"));
  EXPECT_NE(FindText(text, kTianqiGbk), -1);
  EXPECT_EQ(calls, 1);
}

TEST_F(DecodeResponseBodyTest, Cases) {
  struct Case {
    const char* what;
    std::string body;
    std::string expected;
  };
  const std::string pad1005(1005, 'x');
  const std::string pad1008(1008, 'x');
  const std::string pad1024(1024, 'x');
  const Case cases[] = {
      {"declared gb2312 is taken as it is", "<meta charset=gb2312>" + kWeatherGbk,
       "<meta charset=gb2312>" + kWeatherGbk},
      {"no declaration", "<html><body>" + kWeatherUtf8, "<html><body>" + kWeatherUtf8},
      {"upper-case tag and attribute match", "<META CHARSET=UTF-8>" + kWeatherUtf8,
       "<META CHARSET=UTF-8>" + kWeatherGbk},
      {"one quote before the name", "<meta charset=\"utf-8\">" + kWeatherUtf8,
       "<meta charset=\"utf-8\">" + kWeatherGbk},
      {"a blank and a quote before the name give nothing",
       "<meta charset= \"utf-8\">" + kWeatherUtf8, "<meta charset= \"utf-8\">" + kWeatherUtf8},
      {"<meta and charset= on two lines", "<meta\ncharset=utf-8>" + kWeatherUtf8,
       "<meta\ncharset=utf-8>" + kWeatherUtf8},
      {"an unknown name keeps the text", "<meta charset=x-nonsense>" + kWeatherUtf8,
       "<meta charset=x-nonsense>" + kWeatherUtf8},
      {"what GBK lacks becomes ?",
       "<meta charset=utf-8>a\xE0\xB8\x81"
       "b",  // Thai ko kai
       "<meta charset=utf-8>a?b"},
      // Beyond the BMP: ICU puts one "?" for the character, Windows' code page conversion one
      // for each of its two UTF-16 units.
      {"what GBK lacks beyond the BMP",
       "<meta charset=utf-8>a\xF0\x9F\x98\x80"
       "b",
#ifdef _WIN32
       "<meta charset=utf-8>a??b"},
#else
       "<meta charset=utf-8>a?b"},
#endif

      // "gbk" in lower case is not converted; "GBK" is, which keeps valid GBK as it is but
      // turns an incomplete last character into "?".
      {"gbk is not converted", "<meta charset=gbk>\xCC\xEC\xA1", "<meta charset=gbk>\xCC\xEC\xA1"},
      {"GBK is converted", "<meta charset=GBK>\xCC\xEC\xA1", "<meta charset=GBK>\xCC\xEC?"},

      // Only the first 1024 bytes are searched.
      {"declaration ending on byte 1024", pad1005 + "<meta charset=utf-8>" + kWeatherUtf8,
       pad1005 + "<meta charset=utf-8>" + kWeatherGbk},
      {"declaration cut at byte 1024 to the unknown name ut",
       pad1008 + "<meta charset=utf-8>" + kWeatherUtf8,
       pad1008 + "<meta charset=utf-8>" + kWeatherUtf8},
      {"declaration after byte 1024", pad1024 + "<meta charset=utf-8>" + kWeatherUtf8,
       pad1024 + "<meta charset=utf-8>" + kWeatherUtf8},

      // The text ends at the first zero byte; the search sees only the bytes before it.
      {"declaration behind a zero byte is not seen",
       kWeatherUtf8 + std::string(1, '\0') + "<meta charset=utf-8>", kWeatherUtf8},
      {"converted text ends at the zero byte too",
       "<meta charset=utf-8>" + kWeatherUtf8 + std::string(1, '\0') + kWeatherUtf8,
       "<meta charset=utf-8>" + kWeatherGbk},
      {"empty body", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    EXPECT_EQ(Decode(c.body), Text(c.expected));
    EXPECT_EQ(calls, 1);  // the pattern ran once, and so did the hook
  }
}

// Every double-byte character of code page 936: lead bytes 81 to FE, trail bytes 40 to FE
// without 7F. GB2312 is the part with both bytes from A1 up.
std::string EveryDoubleByteCharacter() {
  std::string out;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      out += static_cast<char>(lead);
      out += static_cast<char>(trail);
    }
  }
  return out;
}

// Windows reads every name of GB2312 and GBK as code page 936, so such a page comes back as it
// was sent: the middle dot A1A4, the apostrophe A3A7 and the dash A1AA included.
TEST_F(DecodeResponseBodyTest, NamesOfGb2312AndGbkKeepEveryCharacter) {
  const std::string headline = "\xA1\xA4\xA3\xA7\xA1\xAA";
  const std::string every = EveryDoubleByteCharacter();
  ASSERT_EQ(every.size(), 2u * 126 * 190);
  for (const char* name :
       {"GB2312", "Gb2312", "csGB2312", "EUC-CN", "euc-cn", "GB_2312-80", "x-gbk", "X-GBK", "cp936",
        "CP936", "GBK", "Windows-936", "iso-ir-58", "chinese", "csGB231280"}) {
    SCOPED_TRACE(name);
    const std::string head = std::string("<meta charset=\"") + name + "\">";
    EXPECT_EQ(Decode(head + headline), Text(head + headline));
    EXPECT_EQ(Decode(head + every), Text(head + every));
  }
  // Other character sets keep their own tables: Big5 has no A1A4.
  EXPECT_NE(Decode("<meta charset=big5>\xA1\xA4"), Text("<meta charset=big5>\xA1\xA4"));
}

TEST_F(DecodeResponseBodyTest, ConvertsTheWholeBodyZeroBytesIncluded) {
  // Read as UTF-16LE the ASCII head gives 12 ideographs or "?", and "A\0B\0" gives "AB": bytes
  // behind the body's first zero byte arrive in the text.
  Text text = Decode(std::string("<meta charset=utf-16le >A\0B\0", 28));
  EXPECT_EQ(TextRight(text, 2), Text("AB"));
  EXPECT_GT(TextLength(text), 2);
  EXPECT_EQ(FindText(text, Text("<meta")), -1);
  EXPECT_EQ(calls, 1);
}

// A page of megabytes goes through the conversion in pieces: whatever falls on a piece's border
// (a character's bytes, a surrogate pair, a letter and the mark that joins it, a 4-byte GB18030
// sequence), the text is the repeated text of what the page repeats.
TEST(ConvertToGbk, AHugePageConvertsAsTheSumOfItsParts) {
  struct Case {
    const char* charset;
    std::string unit;        // whole characters
    bool everywhere = true;  // false: Wine's code pages lack it
  };
  const Case cases[] = {
      {"utf-8", "中文ae\u0301😀b"},                                                // 15 bytes
      {"utf-16le", std::string("\x2D\x4E\x3D\xD8\x00\xDE", 6)},                   // 中😀
      {"utf-16be", std::string("\x4E\x2D\xD8\x3D\xDE\x00\x00\x65\x03\x01", 10)},  // 中😀é
      {"big5", std::string("\xA4\xA4\xA4\xE5\x61\x20", 6)},                       // 中文a
      {"gb18030", std::string("\x81\x30\x81\x30\xD6\xD0\x61", 7), false},         // U+0080 中a
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    const std::optional<Text> one = ConvertToGbk(Bytes(c.unit), Text(c.charset));
    if (!one.has_value() && !c.everywhere) continue;
    ASSERT_TRUE(one.has_value());
    ASSERT_FALSE(one->empty());
    // Shifted by one "x" after another, each border falls on every byte of the unit in turn.
    const std::string x = c.charset == std::string("utf-16le")   ? std::string("x\0", 2)
                          : c.charset == std::string("utf-16be") ? std::string("\0x", 2)
                                                                 : std::string("x");
    const std::size_t repeats = (std::size_t{2} << 20) / c.unit.size() + 1;
    for (std::size_t shift = 0; shift * x.size() < c.unit.size(); ++shift) {
      std::string page;
      std::string expected(shift, 'x');
      for (std::size_t i = 0; i < shift; ++i) page += x;
      for (std::size_t i = 0; i < repeats; ++i) {
        page += c.unit;
        expected += one->view();
      }
      const std::optional<Text> text = ConvertToGbk(Bytes(page), Text(c.charset));
      ASSERT_TRUE(text.has_value());
      EXPECT_TRUE(*text == Text(expected))
          << "shifted by " << shift << ": " << text->size() << " bytes, not " << expected.size();
    }
  }
  // In UTF-16 the text ends at the first U+0000, however far into the page.
  std::string units;
  for (int i = 0; i < (1 << 20); ++i) units += std::string("a\0", 2);
  const std::optional<Text> ended =
      ConvertToGbk(Bytes(units + std::string(2, '\0') + units), Text("utf-16le"));
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->size(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace tovrenic
