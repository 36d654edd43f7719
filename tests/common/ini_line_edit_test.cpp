/*
 * Checks editing of an INI document by whole lines: listing lines, removing them by number and
 * adding a key line without looking for an old one. The common thread is that the document in
 * memory must equal what a fresh parse of its serialized bytes gives, because dropping or adding
 * bytes can change how the neighbouring bytes read. Removal is therefore compared line by line,
 * through a read and through a later write. Further tests guard the detected encoding, which a
 * removal must not change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ini.h"
#include "common/ini_key_index.h"

namespace qom {
namespace {

// Gathers the lines in file order. The number passed to the callback is compared with how many
// lines came before, so numbering must start at 0 and have no gaps; RemoveLines takes the same
// numbers.
std::vector<IniLineInfo> LinesOf(const IniDocument& doc) {
  std::vector<IniLineInfo> lines;
  doc.ForEachLine([&](size_t number, const IniLineInfo& line) {
    EXPECT_EQ(number, lines.size());
    lines.push_back(line);
  });
  return lines;
}

TEST(IniLinesTest, ClassifiesEachLineAndCoversEveryByte) {
  // Mixes CRLF, LF and lone CR breaks. Near the end, the lead byte \x81 takes the LF after it as
  // its second byte, so no line ends there and the last name is "\x81\nlast". A comment or an
  // unclosed '[' counts as a key line without a value.
  const std::string file = "; c\r\n[ Sec ]\r\n key = v a l \n\r\nnovalue\r[open\n=x\n\x81\nlast=1";
  const IniDocument doc(file);
  const std::vector<IniLineInfo> lines = LinesOf(doc);
  struct Want {
    IniLineKind kind;
    const char* name;
    const char* value;
    bool hasValue;
  } want[] = {
      {IniLineKind::Key, "; c", "", false},     {IniLineKind::Header, "Sec", "", false},
      {IniLineKind::Key, "key", "v a l", true}, {IniLineKind::Blank, "", "", false},
      {IniLineKind::Key, "novalue", "", false}, {IniLineKind::Key, "[open", "", false},
      {IniLineKind::Key, "", "x", true},        {IniLineKind::Key, "\x81\n" "last", "1", true},
  };
  // Stops the test on a wrong count, so that want[i] below stays inside the table.
  ASSERT_EQ(lines.size(), std::size(want));
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    joined.append(lines[i].text).append(lines[i].ending);
    EXPECT_EQ(lines[i].kind, want[i].kind) << i;
    EXPECT_EQ(lines[i].name, want[i].name) << i;
    EXPECT_EQ(lines[i].value, want[i].value) << i;
    EXPECT_EQ(lines[i].hasValue, want[i].hasValue) << i;
  }
  // Text and endings joined in order must rebuild the file, so blanks, breaks and odd bytes belong
  // to exactly one line.
  EXPECT_EQ(joined, file);
  EXPECT_EQ(lines[2].ending, "\n");
  EXPECT_EQ(lines[7].ending, "");
}

TEST(IniLinesTest, FindsTheKeysThatIniDocumentReads) {
  const std::string file = "[a]\r\n k1 = one\r\nK2=two\r\n[b]\r\nk1=three\r\n";
  const IniDocument doc(file);
  std::string section;
  for (const IniLineInfo& line : LinesOf(doc)) {
    // Key lines belong to the last header above them. k1 stands in both sections with different
    // values, so a lookup that ignored the section would fail here.
    if (line.kind == IniLineKind::Header) section = std::string(line.name);
    if (line.kind == IniLineKind::Key) {
      EXPECT_EQ(doc.Get(section, line.name), line.value) << line.name;
    }
  }
  EXPECT_TRUE(IniNamesFoldAlike("Key", "kEY"));
  EXPECT_FALSE(IniNamesFoldAlike("\x81" "A", "\x81" "a"));  // a trail byte is no letter
}

// UTF-16 LE bytes of ASCII text.
std::string Utf16(std::string_view text) {
  std::string out;
  // The braces make a string of two characters, the letter and a zero high byte. No byte order
  // mark is added; callers put "\xFF\xFE" in front themselves.
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

struct RemoveCase {
  const char* what;
  std::string file;
  // Line numbers from 0, as ForEachLine gives them. They may be unsorted, repeated or past the
  // end.
  std::vector<size_t> remove;
  std::string expected;
  // A read after the removal: section, key, value.
  const char* section;
  const char* key;
  const char* value;
};

// GoogleTest finds this by argument type and prints the case's description in place of a dump of
// its bytes.
void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.what; }

class IniRemoveLinesTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(IniRemoveLinesTest, KeepsTheOtherLinesAndReadsAsTheBytesLeft) {
  const RemoveCase& c = GetParam();
  IniDocument doc(c.file);
  // The cases below name at least one existing line, so the removal must report a change.
  EXPECT_TRUE(doc.RemoveLines(c.remove));
  const std::string bytes = doc.Serialize();
  EXPECT_EQ(bytes, c.expected);
  EXPECT_EQ(doc.Get(c.section, c.key), c.value);
  // The model is what the bytes read as: line by line and key by key.
  const IniDocument reread(bytes);
  const std::vector<IniLineInfo> lines = LinesOf(doc), again = LinesOf(reread);
  ASSERT_EQ(lines.size(), again.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].kind, again[i].kind) << i;
    EXPECT_EQ(lines[i].text, again[i].text) << i;
    EXPECT_EQ(lines[i].ending, again[i].ending) << i;
  }
  EXPECT_EQ(doc.Get(c.section, c.key), reread.Get(c.section, c.key));
  // A write after it lands where a write into the bytes left lands.
  IniDocument written = reread;
  // Equal reads do not prove equal positions, so both documents also take the same new key and
  // must then serialize alike.
  EXPECT_EQ(doc.Set(c.section, "new", "1"), written.Set(c.section, "new", "1"));
  EXPECT_EQ(doc.Serialize(), written.Serialize());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRemoveLinesTest,
    testing::Values(
        RemoveCase{"the first of a name goes: the next is found", "[s]\r\nk=1\r\n; c\r\nK=2\r\n", {1},
                   "[s]\r\n; c\r\nK=2\r\n", "s", "k", "2"},
        RemoveCase{"several, out of order, twice, and a number of no line", "a=0\r\n[s]\r\nx=1\r\ny=2\r\nz=3",
                   {4, 0, 4, 99}, "[s]\r\nx=1\r\ny=2\r\n", "s", "y", "2"},
        RemoveCase{"the last line: the one before keeps its break", "[s]\r\nk=1\r\nj=2", {2}, "[s]\r\nk=1\r\n",
                   "s", "k", "1"},
        RemoveCase{"a header: its keys join the section before", "[s]\r\nk=1\r\n[t]\r\nj=2\r\n", {2},
                   "[s]\r\nk=1\r\nj=2\r\n", "s", "j", "2"},
        RemoveCase{"a lone CR and an empty LF line become one break", "[s]\rk=1\n\nj=2\r\n", {1},
                   "[s]\r\nj=2\r\n", "s", "j", "2"},
        RemoveCase{"a GBK line left first that starts as a UTF-8 mark: a blank line goes before it",
                   "a=0\r\n\xEF\xBB\xBFk=1\r\n[s]\r\nj=2\r\n", {0}, "\r\n\xEF\xBB\xBFk=1\r\n[s]\r\nj=2\r\n", "s", "j", "2"},
        RemoveCase{"the same for a UTF-16 mark", "a=0\r\n\xFF\xFEk=1\r\n[s]\r\nj=2\r\n", {0},
                   "\r\n\xFF\xFEk=1\r\n[s]\r\nj=2\r\n", "s", "j", "2"},
        RemoveCase{"UTF-16: the lines left keep their bytes", "\xFF\xFE" + Utf16("[s]\r\nk=1\r\nj=2\r\n"), {1},
                   "\xFF\xFE" + Utf16("[s]\r\nj=2\r\n"), "s", "j", "2"},
        RemoveCase{"UTF-16: an odd last byte goes with the change", "\xFF\xFE" + Utf16("[s]\r\nk=1\r\nj=2") + "A",
                   {1}, "\xFF\xFE" + Utf16("[s]\r\nj=2"), "s", "j", "2"}));

TEST(IniRemoveLinesTest, NoLineOfTheNumbersChangesNothing) {
  const std::string file = "\xFF\xFE" + Utf16("[s]\r\nk=1") + "A";
  IniDocument doc(file);
  EXPECT_FALSE(doc.RemoveLines({2, 7}));
  EXPECT_FALSE(doc.RemoveLines({}));
  EXPECT_EQ(doc.Serialize(), file);
}

// The bytes of a UTF-8 text, with no mark.
std::string Utf8Bytes(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

// A file without a mark is read as UTF-8 when its known sections tell so: a
// removal of those sections leaves a UTF-8 file that still reads as UTF-8
// (it gets the mark), and a removal after which a GBK file would be told
// UTF-8 is not made.
TEST(IniRemoveLinesTest, AFileKeepsTheEncodingItsSectionsTold) {
  // Plain literals here hold GBK bytes and u8 literals hold UTF-8, so the known section name is
  // given in GBK even though the file spells it in UTF-8.
  const std::string_view known[] = {"休息日"};
  const std::string utf8 = Utf8Bytes(u8"[休息日]\r\n2027-01-01=元旦\r\n[s]\r\nk=节\r\n");
  IniDocument told(utf8, known);
  ASSERT_EQ(told.Encoding(), IniEncoding::Utf8);
  // This removes the very section that told the encoding. Without the added mark, the next parse
  // would have nothing left to recognise UTF-8 by.
  EXPECT_TRUE(told.RemoveLines({0, 1}));
  EXPECT_EQ(told.Serialize(), "\xEF\xBB\xBF" + Utf8Bytes(u8"[s]\r\nk=节\r\n"));
  EXPECT_EQ(IniDocument(told.Serialize(), known).Get("s", "k"), "节");

  const std::string gbk = Utf8Bytes(u8"[休息日]\r\n") + "k=节\r\n";  // the header in UTF-8, the key in GBK
  IniDocument mixed(gbk, known);
  ASSERT_EQ(mixed.Encoding(), IniEncoding::Gbk);
  // A refused removal returns false and leaves the document as it was, which the next check
  // confirms.
  EXPECT_FALSE(mixed.RemoveLines({1})) << "the header left would be read as UTF-8";
  EXPECT_EQ(mixed.Serialize(), gbk);
  EXPECT_TRUE(mixed.RemoveLines({0})) << "the GBK key left: still GBK";
  EXPECT_EQ(mixed.Serialize(), "k=节\r\n");
}

TEST(IniAddKeyTest, AddsALineEvenWhenTheNameIsThere) {
  struct Case {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
    const char* read;  // what Get gives for the key afterwards
  } cases[] = {
      {"after the section's last line that is not blank", "[s]\r\nk=1\r\n\r\n[t]\r\n", "S", "k", "2",
       "[s]\r\nk=1\r\nk=2\r\n\r\n[t]\r\n", "1"},
      {"a new section at the end, the last line ended", "[t]\r\nx=1", "s", " k", " 2", "[t]\r\nx=1\r\n[s]\r\nk=2\r\n",
       "2"},
      {"an empty name writes nothing", "[s]\r\n", "s", " ", "2", "[s]\r\n", ""},
      {"a line that takes a lead byte's break is read as the bytes", "[s]\r\nk=\x81", "s", "j", "2",
       "[s]\r\nk=\x81\r\nj=2\r\n", "2"},
  };
  for (const Case& c : cases) {
    IniDocument doc(c.file);
    // AddKey must return true exactly when the bytes change; the blank name is the case that
    // returns false.
    EXPECT_EQ(doc.AddKey(c.section, c.key, c.value), c.file != c.expected) << c.what;
    EXPECT_EQ(doc.Serialize(), c.expected) << c.what;
    // The line is stored as "k=2" without the leading blank of " k", so the reads ask for the
    // stored name.
    const std::string key = std::string(c.key) == " k" ? "k" : c.key;
    EXPECT_EQ(doc.Get(c.section, key), IniDocument(c.expected).Get(c.section, key)) << c.what;
    // In the first case this is still "1": the added "k=2" stands below "k=1", and a read takes
    // the first of a name.
    EXPECT_EQ(doc.Get(c.section, key), c.read) << c.what;
  }
}

}  // namespace
}  // namespace qom
