#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

struct IntCase {
  const char* text;
  int32_t expected;
};

TEST(TextToInt, FollowsTheAtoiRuleAfterFoldingFullWidthCharacters) {
  const IntCase cases[] = {
      {"", 0},
      {"abc", 0},
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"+8", 8},
      {"  12", 12},
      {"\t\r\n 3", 3},
      {"08", 8},
      {"8:30", 8},
      {"12abc", 12},
      {"- 1", 0},
      {"--1", 0},
      {"１", 1},              // full-width digit one
      {"１２３", 123},
      {"－５", -5},           // full-width minus
      {"＋５", 5},
      {"　７", 7},            // full-width blank
      {"　 　9", 9},
      {"启1", 0},             // another double-byte character stops the number
      {"1启", 1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MAX},   // out of range saturates, as the Windows runtime's atoi
      {"-99999999999", INT32_MIN},
      {"99999999999999999999", INT32_MAX},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(TextToInt(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(FoldFullWidth, FoldsOnlyWholeFullWidthCharacters) {
  // A3 B1 is the full-width one; "A3" as the trail byte of another character
  // must not start a fold.
  EXPECT_EQ(FoldFullWidth("\xA3\xB1"), "1");
  EXPECT_EQ(FoldFullWidth("\xB0\xA3\xB1"), "\xB0\xA3" "\xB1");
  EXPECT_EQ(FoldFullWidth("\xA1\xA1x"), " x");
  EXPECT_EQ(FoldFullWidth("\xA3"), "\xA3");  // a lead byte at the end stays
}

TEST(ValueTexts, FormatLikePrintf) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-15), "-15");
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
  EXPECT_EQ(RealToText(0), "0");
  EXPECT_EQ(RealToText(12), "12");
  EXPECT_EQ(RealToText(99999), "99999");
  EXPECT_EQ(RealToText(0.5), "0.5");
  EXPECT_EQ(RealToText(1.0 / 3.0), "0.3333333333333");
  EXPECT_EQ(RealToText(1e15), "1e+15");
  EXPECT_EQ(BoolToText(true), "真");
  EXPECT_EQ(BoolToText(false), "假");
}

// Row keys are spelled without printf; they must be what RealToText gives
// for the row's number, across the row counts a table reaches and at every
// change in the number of digits up to where printf switches to exponents.
TEST(WholeRealToText, SpellsWholeNumbersAsRealToTextDoes) {
  std::vector<uint64_t> numbers;
  for (uint64_t n = 0; n <= 200000; ++n) numbers.push_back(n);
  for (uint64_t power = 10; power <= 10000000000000000ULL; power *= 10) {
    for (uint64_t d = 0; d <= 50; ++d) {
      numbers.push_back(power + d);
      numbers.push_back(power - 1 - d);
    }
  }
  numbers.push_back(1ULL << 53);
  numbers.push_back(UINT64_MAX);
  for (uint64_t n : numbers) {
    const std::string text = RealToText(static_cast<double>(n));
    ASSERT_EQ(WholeRealToText(n), text) << n;
    // Read back exactly where the text is the number's digits.
    if (text.find('e') == std::string::npos) {
      ASSERT_EQ(WholeRealFromText(text), n) << text;
    } else {
      ASSERT_EQ(WholeRealFromText(text), std::nullopt) << text;
    }
  }
}

TEST(WholeRealFromText, ReadsOnlyTextThatWholeRealToTextWrites) {
  for (const char* text : {"", "00", "01", "+1", "-1", " 1", "1 ", "1.0", "1e3", "1e+13", "0x1", "\xA3\xB1",
                           "10000000000000", "99999999999999"}) {
    EXPECT_EQ(WholeRealFromText(text), std::nullopt) << text;
  }
  EXPECT_EQ(WholeRealFromText("0"), 0u);
  EXPECT_EQ(WholeRealFromText("9999999999999"), 9999999999999ULL);
}

TEST(GbkLeadByte, CoversTheDoubleByteRange) {
  EXPECT_FALSE(IsGbkLeadByte(0x7F));
  EXPECT_FALSE(IsGbkLeadByte(0x80));
  EXPECT_TRUE(IsGbkLeadByte(0x81));
  EXPECT_TRUE(IsGbkLeadByte(0xFE));
  EXPECT_FALSE(IsGbkLeadByte(0xFF));
}

TEST(SplitGbk, DoesNotSplitAtTheTrailByteOfADoubleByteCharacter) {
  // 0x81 0x7C is one character whose second byte is '|'.
  const std::string tricky = "a\x81|b|c";
  const auto parts = SplitGbk(tricky, '|');
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], "a\x81|b");
  EXPECT_EQ(parts[1], "c");
  EXPECT_EQ(SplitGbk("", '|'), std::vector<std::string>{""});
  EXPECT_EQ(SplitGbk("8:", ':'), (std::vector<std::string>{"8", ""}));
  EXPECT_EQ(SplitGbk("8:05:30", ':'), (std::vector<std::string>{"8", "05", "30"}));
}

TEST(FindGbk, NeverStartsAMatchInsideADoubleByteCharacter) {
  // "\xB0\xA1" is one character; searching "\xA1" must not find its trail byte.
  EXPECT_EQ(FindGbk("\xB0\xA1", "\xA1"), std::string_view::npos);
  EXPECT_EQ(FindGbk("\xB0\xA1\xA1\xA1", "\xA1\xA1"), 2u);
  EXPECT_EQ(FindGbk("C:\\a\\ring.mp3.bak\r\n", "C:\\a\\ring.mp3"), 0u);
  EXPECT_EQ(FindGbk("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(FindGbk("ABC", "abc"), std::string_view::npos);
}

TEST(AsciiLower, LeavesDoubleByteCharactersAlone) {
  // 0x81 'A' is one character: its trail byte is not the letter A.
  EXPECT_EQ(AsciiLower("AbC\x81" "A"), "abc\x81" "A");
  EXPECT_TRUE(EqualsAsciiNoCase("C:\\QOMdata\\X.MP3", "c:\\qomdata\\x.mp3"));
  EXPECT_FALSE(EqualsAsciiNoCase("a", "ab"));
}

TEST(GbkCharLength, TakesATrailByteWithItsLeadByteAndALoneLeadByteAlone) {
  struct Case {
    const char* text;
    size_t at;
    size_t length;
  };
  const Case cases[] = {
      {"a\x81\\b", 0, 1},  // ASCII
      {"a\x81\\b", 1, 2},  // 0x81 0x5C is one character, its trail byte a backslash
      {"\xB0\xA1", 0, 2},
      {"\xB0", 0, 1},       // a lead byte at the end has no second byte
      {"\x80\x41", 0, 1},  // 0x80 and 0xFF lead nothing
      {"\xFF\x41", 0, 1},
      {"\xFE\x41", 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkCharLength(c.text, c.at), c.length) << "at " << c.at << " of " << c.text;
  }
}

TEST(FileNameOf, TakesThePartAfterTheLastRealBackslash) {
  EXPECT_EQ(std::string("禱"), "\xB6\x5C");
  EXPECT_EQ(FileNameOf("D:\\禱告\\禱.mp3"), "禱.mp3");
  EXPECT_EQ(FileNameOf("ring.mp3"), "ring.mp3");
  EXPECT_EQ(FileNameOf("D:\\music\\"), "");
}

TEST(FolderOfFile, CutsAtTheLastRealBackslash) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\a\\b.ini", "C:\\a"},
      {"D:\\禱告\\禱", "D:\\禱告"},  // the trail byte of the name's character is no backslash
      {"D:\\禱", "D:"},
      {"b.ini", ""},
      {"\\b.ini", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
}

TEST(EndsWithBackslash, CountsOnlyABackslashOfItsOwn) {
  EXPECT_TRUE(EndsWithBackslash("C:\\sound\\"));
  EXPECT_TRUE(EndsWithBackslash("\\"));
  EXPECT_FALSE(EndsWithBackslash("C:\\sound"));
  EXPECT_FALSE(EndsWithBackslash("C:\\禱"));  // its second byte is 0x5C
  EXPECT_FALSE(EndsWithBackslash(""));
}

TEST(TwoDigits, PrintsAsPercentZeroTwoD) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "00"}, {7, "07"}, {10, "10"}, {59, "59"}, {100, "100"}, {-1, "-1"}};
  for (const auto& c : cases) EXPECT_EQ(TwoDigits(c.value), c.text) << c.value;
}

TEST(FolderOf, CutsAtTheLastBackslash) {
  EXPECT_EQ(FolderOf(L"C:\\广播\\qom.exe"), L"C:\\广播");
  EXPECT_EQ(FolderOf(L"\\\\server\\share\\qom.exe"), L"\\\\server\\share");
  EXPECT_EQ(FolderOf(L"C:\\qom.exe"), L"C:");
  EXPECT_EQ(FolderOf(L"qom.exe"), L"");
  EXPECT_EQ(FolderOf(L""), L"");
}

}  // namespace
}  // namespace qom
