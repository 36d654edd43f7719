// GBK <-> UTF-16 through code page 936 of the system.
#include "common/gbk_win.h"

#include <gtest/gtest.h>

#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

TEST(GbkConversion, EmptyTextStaysEmpty) {
  EXPECT_EQ(WidenGbk(""), L"");
  EXPECT_EQ(NarrowToGbk(L""), "");
}

TEST(GbkConversion, ConvertsBothWays) {
  const struct {
    const char* gbk;
    const wchar_t* wide;
  } cases[] = {
      {"qom.exe", L"qom.exe"},
      {"启动成功", L"\u542F\u52A8\u6210\u529F"},
      {"C:\\定时 & 广播\\铃声.mp3", L"C:\\\u5B9A\u65F6 & \u5E7F\u64AD\\\u94C3\u58F0.mp3"},
      {"\xA3\xB1\xA1\xA1", L"\uFF11\u3000"},  // full-width one, full-width blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(WidenGbk(c.gbk), c.wide);
    EXPECT_EQ(NarrowToGbk(c.wide), c.gbk);
  }
}

// Only question marks where the character was (Windows writes one for each
// UTF-16 unit of a surrogate pair).
bool IsQuestionMarksBetween(const std::string& text, char first, char last) {
  return text.size() >= 3 && text.front() == first && text.back() == last &&
         text.find_first_not_of('?', 1) == text.size() - 1;
}

TEST(GbkConversion, CharacterWithoutGbkFormBecomesQuestionMarks) {
  EXPECT_TRUE(IsQuestionMarksBetween(NarrowToGbk(L"a\uD55Cb"), 'a', 'b'));  // a Hangul syllable
  // No look-alike either: a path must not turn into the name of another file.
  EXPECT_TRUE(IsQuestionMarksBetween(NarrowToGbk(L"a\u0100b"), 'a', 'b'));  // A with macron
  EXPECT_TRUE(IsQuestionMarksBetween(NarrowToGbk(L"a\U0001F600b"), 'a', 'b'));
}

TEST(GbkConversion, EmbeddedZeroIsKept) {
  const std::string gbk("a\0b", 3);
  EXPECT_EQ(WidenGbk(gbk), std::wstring(L"a\0b", 3));
  EXPECT_EQ(NarrowToGbk(std::wstring(L"a\0b", 3)), gbk);
}

// Cutting a long text into pieces must never cut a character, also where
// the bytes around the cut are not valid GBK.
TEST(GbkConversion, PiecesGiveTheSameResultAsOneCall) {
  const std::string texts[] = {
      "定时广播定时广播定时广播",                  // double-byte only
      "a定b时cc广ddd播eeee",                       // mixed
      "\\\\服务器\\共享\\铃声 01.mp3",              // backslashes after lead bytes
      std::string("\x81\x20\xB6\xA8\x81", 5),      // lead byte before a blank, lone lead at the end
      std::string("\xFF\x80\xB6\xA8\xB6", 5),      // bytes that lead nothing
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::wstring whole = WidenGbk(text);
    for (size_t piece = 1; piece <= text.size() + 1; ++piece) {
      EXPECT_EQ(WidenGbkInPieces(text, piece), whole) << "piece " << piece;
    }
  }
  const std::wstring wide = L"a\U0001F600\u5B9A\U0001F601\U0001F602b";
  const std::string narrow = NarrowToGbk(wide);
  ASSERT_NE(narrow.find("\xB6\xA8"), std::string::npos) << narrow;
  for (size_t piece = 1; piece <= wide.size() + 1; ++piece) {
    EXPECT_EQ(NarrowToGbkInPieces(wide, piece), narrow) << "piece " << piece;
  }
}

TEST(GbkConversion, LongTextRoundTrips) {
  std::string gbk;
  for (int i = 0; i < 3'000'000; ++i) gbk += (i % 3 == 0) ? "a" : "广播";  // 9 MB
  const std::wstring wide = WidenGbk(gbk);
  ASSERT_EQ(wide.size(), 5'000'000u);
  EXPECT_EQ(wide.substr(0, 3), L"a\u5E7F\u64AD");
  EXPECT_EQ(NarrowToGbk(wide), gbk);
}

}  // namespace
}  // namespace qom
