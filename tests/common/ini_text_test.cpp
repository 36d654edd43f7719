/*
 * Checks how INI bytes are classified by encoding, cut into lines and written back. DetectIniForm
 * gets the bytes and the section names a reader knows: a mark at the start settles the encoding,
 * and without one the names in the section headers decide between UTF-8 and GBK. The line and
 * encoding helpers are then tested on their own, and IniDocument last, where reading, changing and
 * serializing have to stay in one encoding. Values are compared in GBK even when the file is
 * UTF-8.
 */
#include "common/ini_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"

using namespace std::string_literals;

namespace qom {
namespace {

// UTF-8 bytes spelt in the source's own characters, so that they do not
// depend on the conversion under test; plain literals are GBK.
std::string Utf8(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

// The sections of the program's files, as the readers name them.
const std::string_view kTaskDays[] = {"播放日期", "节假日不播放", "有效日期"};
const std::string_view kCalendar[] = {"休息日", "上班日"};
const std::string_view kCheckBoxes[] = {"选择框", "定时关机"};
const std::string_view kFlags[] = {"列表框单选"};
// "瀹氭椂鍏虫満" in GBK is, byte for byte, "定时关机" in UTF-8.
const std::string_view kBothReadings[] = {"瀹氭椂鍏虫満", "定时关机"};

// Without a mark, a case expects UTF-8 only if the whole text is valid UTF-8, a header names a
// known section in that reading, and the GBK reading names none. Otherwise it expects GBK: a good
// UTF-8 header followed by the bytes C0 AF still gives GBK.
struct FormCase {
  const char* what;
  std::string bytes;
  IniSectionNames known;
  IniEncoding encoding;
  // Bytes the mark takes: 2 for UTF-16, 3 for UTF-8, 0 where the text itself has to tell.
  size_t markSize;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure shows the case's
// description instead of a dump of the struct.
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.what; }

class IniFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(IniFormTest, TellsTheEncodingFromTheMarkOrFromTheSections) {
  const FormCase& c = GetParam();
  const IniForm form = DetectIniForm(c.bytes, c.known);
  EXPECT_EQ(form.encoding, c.encoding);
  EXPECT_EQ(form.mark, std::string_view(c.bytes).substr(0, c.markSize));
  // The three parts must join up to the input again, so no byte is lost or counted twice.
  EXPECT_EQ(std::string(form.mark) + std::string(form.body) + std::string(form.tail), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFormTest,
    testing::Values(
        FormCase{"UTF-16 mark", "\xFF\xFE[\0s\0]\0"s, kFlags, IniEncoding::Utf16Le, 2},
        FormCase{"UTF-8 mark, whatever follows", "\xEF\xBB\xBF[播放日期]\r\n", kTaskDays, IniEncoding::Utf8, 3},
        FormCase{"UTF-8 without a mark: each of the program's files",
                 Utf8(u8"[播放日期]\r\n0=一二三四五\r\n"), kTaskDays, IniEncoding::Utf8, 0},
        FormCase{"the calendar", Utf8(u8"; 学校\r\n[上班日]\r\n2027-02-21=周一\r\n"), kCalendar, IniEncoding::Utf8, 0},
        FormCase{"the check boxes, blanks around the name", Utf8(u8"  [ 定时关机 ]\r\n时=7\r\n"), kCheckBoxes,
                 IniEncoding::Utf8, 0},
        FormCase{"the flags, a section of another name before it", Utf8(u8"[别的]\r\n[列表框单选]\r\n0=1\r\n"), kFlags,
                 IniEncoding::Utf8, 0},
        FormCase{"GBK of the program's sections is never valid UTF-8", "[播放日期]\r\n0=一二三四五\r\n", kTaskDays,
                 IniEncoding::Gbk, 0},
        FormCase{"GBK valid as UTF-8 (\"学校\"), known in neither reading", "[学校]\r\nk=学校\r\n", kCalendar,
                 IniEncoding::Gbk, 0},
        FormCase{"GBK valid as UTF-8, its section known as GBK too", "[瀹氭椂鍏虫満]\r\n", kBothReadings,
                 IniEncoding::Gbk, 0},
        FormCase{"the same bytes known only as UTF-8", "[瀹氭椂鍏虫満]\r\n", kCheckBoxes, IniEncoding::Utf8, 0},
        FormCase{"a UTF-8 file that an older copy added a GBK section to",
                 Utf8(u8"[定时关机]\r\n时=7\r\n") + "[选择框]\r\n选择框开机启动=真\r\n", kCheckBoxes, IniEncoding::Gbk, 0},
        FormCase{"a known name only in a comment or a value", Utf8(u8"; [休息日]\r\nx=[上班日]\r\n"), kCalendar,
                 IniEncoding::Gbk, 0},
        FormCase{"a name with a character GBK lacks", Utf8(u8"[休息日😀]\r\n"), kCalendar, IniEncoding::Gbk, 0},
        FormCase{"ASCII only", "[s]\r\nk=v\r\n", kFlags, IniEncoding::Gbk, 0},
        FormCase{"an overlong form is no UTF-8", Utf8(u8"[休息日]\r\n") + "x=\xC0\xAF\r\n", kCalendar, IniEncoding::Gbk,
                 0},
        FormCase{"an encoded surrogate is no UTF-8", Utf8(u8"[休息日]\r\n") + "x=\xED\xA0\x80\r\n", kCalendar,
                 IniEncoding::Gbk, 0},
        FormCase{"a cut last character is no UTF-8", Utf8(u8"[休息日]\r\nx=") + "\xE4\xBC", kCalendar, IniEncoding::Gbk,
                 0},
        FormCase{"no sections given: the profile functions' reading", Utf8(u8"[休息日]\r\n"), {}, IniEncoding::Gbk, 0},
        FormCase{"empty", "", kCalendar, IniEncoding::Gbk, 0}));

TEST(IniFormTest, AnOddLastByteOfUtf16IsNoPartOfTheBody) {
  // The length is explicit because the literal holds zero bytes: 2 of mark, 6 for three whole
  // UTF-16 units, 1 left over.
  const std::string bytes("\xFF\xFE[\0s\0]\0x", 9);
  const IniForm form = DetectIniForm(bytes, {});
  EXPECT_EQ(form.body, std::string_view(bytes).substr(2, 6));
  EXPECT_EQ(form.tail, "x");
  EXPECT_EQ(IniFormOf(bytes, IniEncoding::Utf16Le, 2).tail, "x");
}

TEST(IniTextTest, LinesDecodeIntoGbkAndKeepTheirOwnBytes) {
  const std::string body = Utf8(u8"[休息日]\r\n2027-01-01=元旦 😀\n\rlast");
  const std::vector<IniTextLine> lines = DecodeUnicodeIniLines(IniEncoding::Utf8, body);
  // "\n\r" is not one ending: "\n" closes the second line and "\r" closes an empty third one,
  // which makes four lines with "last".
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "[休息日]");
  EXPECT_EQ(lines[0].ending, "\r\n");
  EXPECT_EQ(lines[1].text, "2027-01-01=元旦 ?");
  // Offsets count bytes of the GBK text: 11 for "2027-01-01=", 4 for the two characters and 1 for
  // the blank put the "?" at 16.
  EXPECT_EQ(lines[1].lost, std::vector<size_t>{16});
  EXPECT_EQ(lines[1].original, Utf8(u8"2027-01-01=元旦 😀"));
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[2].ending, "\r");
  EXPECT_EQ(lines[3].ending, "");
  EXPECT_EQ(EncodeIniText(IniEncoding::Utf8, "[休息日]\r\n"), Utf8(u8"[休息日]\r\n"));
  // U+65E5 is stored low byte first, as E5 65; the length 4 keeps the zero byte after "a".
  EXPECT_EQ(EncodeIniText(IniEncoding::Utf16Le, "a日"), std::string("a\0\xE5\x65", 4));
  EXPECT_EQ(EncodeIniText(IniEncoding::Gbk, "日"), "日");
}

// A document of a file without a mark reads and writes it in the encoding
// its sections tell, and keeps it when a write makes it read itself again.
TEST(IniDocumentUnmarkedUtf8Test, ReadsAndWritesBackInUtf8) {
  const std::string file = Utf8(u8"; 学校的铃\r\n[播放日期]\r\n0=六日\r\n[有效日期]\r\n0=05-01~09-30\r\n");
  IniDocument doc(file, kTaskDays);
  EXPECT_EQ(doc.Get("播放日期", "0"), "六日");
  EXPECT_EQ(doc.Serialize(), file);
  // A new key goes to the end of its section, and a new section to the end of the file, as the
  // expected text below shows.
  EXPECT_TRUE(doc.Set("播放日期", "1", "一二三"));
  EXPECT_TRUE(doc.Set("节假日不播放", "0", "真"));
  // A name that reads back otherwise makes the document read itself again.
  EXPECT_TRUE(doc.Set("播放日期", "a=b", "五"));
  const std::string written = Utf8(u8"; 学校的铃\r\n[播放日期]\r\n0=六日\r\n1=一二三\r\na=b=五\r\n[有效日期]\r\n"
                                   u8"0=05-01~09-30\r\n[节假日不播放]\r\n0=真\r\n");
  EXPECT_EQ(doc.Serialize(), written);
  EXPECT_EQ(doc.Get("播放日期", "1"), "一二三");
  EXPECT_EQ(IniDocument(written, kTaskDays).Get("节假日不播放", "0"), "真");
  // Without the sections it is GBK, as the profile functions read it.
  EXPECT_EQ(IniDocument(file).Get("播放日期", "0"), "");
}

}  // namespace
}  // namespace qom
