/*
 * Checks INI reading and writing at two levels. IniDocument is tested on bytes in memory: tables
 * of single reads, whole-section reads and writes compare results with fixed bytes, and a
 * randomized test compares a batch of writes with the same writes made one at a time through a
 * fresh parse. The encoding tests run the same text as GBK, UTF-16 and UTF-8. The file functions
 * are then tested on an in-memory file system that counts reads and replacements, so that needless
 * or harmful writes show up. Plain string literals here hold GBK bytes.
 */
#include "common/ini.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "support/editor_saved_files.h"
#include "support/memory_file_system.h"

using namespace std::string_literals;

namespace qom {
namespace {

using fakes::MemoryFileSystem;

// One lookup in one file. The section and key are what the caller asks for and may differ from the
// file's spelling in case or outer blanks. A lookup that finds nothing expects an empty string,
// the same as an empty value.
struct ReadCase {
  const char* what;
  std::string file;
  std::string section;
  std::string key;
  std::string expected;
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, GivesWhatTheProfileFunctionGives) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniDocument(c.file).Get(c.section, c.key), c.expected) << c.what;
}

// Longer than the 10239 bytes a read returns, so any value built from it is cut.
const std::string kLongValue(12000, 'x');
// Counts copies, not bytes: 6000 copies of a two-byte GBK character make 12000 bytes.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The read limit is 10239 bytes, an odd number. 5119 two-byte characters fill 10238 bytes and the
// next would need 10240, so it is left out whole. For a long quoted value the quotes go before the
// cut: cutting first would lose the closing quote, keep the opening one and return one x fewer.
// Lead bytes matter too: after "k=\x81" the CR is taken as the second byte, and the LF alone ends
// the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(
        ReadCase{"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
        ReadCase{"names ignore ASCII case", "[Sec]\r\nKey=v\r\n", "sEC", "kEY", "v"},
        ReadCase{"GBK names match", "[列表框单选]\r\n0=1\r\n", "列表框单选", "0", "1"},
        ReadCase{"full-width letters keep their case", "[Ａ]\r\nk=1\r\n", "ａ", "k", ""},
        ReadCase{"a trail byte in A-Z is no letter", "[s]\r\n丄=1\r\n", "s", "乤", ""},
        ReadCase{"blanks around names and value", "  [ s ]  \r\n\t k \t=\t v \x0b\r\n", "s", "k", "v"},
        ReadCase{"lookup names are trimmed", "[s]\r\nk=v\r\n", "s ", "k\t", "v"},
        ReadCase{"inner blanks stay", "[s]\r\nk=a  b\r\n", "s", "k", "a  b"},
        ReadCase{"full-width blank is no blank", "[s]\r\nk=\xA1\xA1v\r\n", "s", "k", "\xA1\xA1v"},
        ReadCase{"comment line is no key", "[s]\r\n;k=1\r\n", "s", "k", ""},
        ReadCase{"first section wins", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s", "b", ""},
        ReadCase{"first key wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        ReadCase{"key without '=' reads empty", "[s]\r\nk\r\nk=2\r\n", "s", "k", ""},
        ReadCase{"keys before any section", "k=1\r\n[s]\r\n", "s", "k", ""},
        ReadCase{"missing section", "[s]\r\nk=1\r\n", "t", "k", ""},
        ReadCase{"missing key", "[s]\r\nk=1\r\n", "s", "j", ""},
        ReadCase{"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
        ReadCase{"value holds '='", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        ReadCase{"matching quotes removed", "[s]\r\nk=\"a b\"\r\n", "s", "k", "a b"},
        ReadCase{"single quotes removed", "[s]\r\nk='a'\r\n", "s", "k", "a"},
        ReadCase{"one quote stays", "[s]\r\nk=\"a\r\n", "s", "k", "\"a"},
        ReadCase{"two quotes give empty", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
        ReadCase{"LF line ends", "[s]\nk=1\nj=2\n", "s", "j", "2"},
        ReadCase{"lone CR line ends", "[s]\rk=1\rj=2", "s", "j", "2"},
        ReadCase{"no final line break", "[s]\r\nk=1", "s", "k", "1"},
        ReadCase{"zero byte ends value", "[s]\r\nk=ab\0cd\r\n"s, "s", "k", "ab"},
        ReadCase{"zero byte ends key name", "[s]\r\nk\0x=1\r\n"s, "s", "k", "1"},
        ReadCase{"section ends at last ']'", "[a]b]\r\nk=1\r\n", "a]b", "k", "1"},
        ReadCase{"text after ']' ignored", "[s] ;x\r\nk=1\r\n", "s", "k", "1"},
        ReadCase{"'[' without ']' is a key line", "[s]\r\n[k=1\r\n", "s", "[k", "1"},
        ReadCase{"']' as trail byte closes nothing", "[s]\r\n[乚=1\r\n", "s", "[乚", "1"},
        ReadCase{"lead byte swallows the CR", "[s]\r\nk=\x81\r\nj=2\r\n", "s", "j", "2"},
        ReadCase{"UTF-8 mark before the first line", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "1"},
        ReadCase{"value cut to 10239 bytes", "[s]\r\nk=" + kLongValue + "\r\n", "s", "k",
                 kLongValue.substr(0, 10239)},
        ReadCase{"GBK value cut before a split character", "[s]\r\nk=" + Repeat("中", 6000) + "\r\n", "s",
                 "k", Repeat("中", 5119)},
        ReadCase{"long quoted value keeps its tail", "[s]\r\nk=\"" + kLongValue + "\"\r\n", "s", "k",
                 kLongValue.substr(0, 10239)},
        ReadCase{"empty section name finds nothing", "k=1\r\n[]\r\nk=2\r\n", "", "k", ""},
        ReadCase{"empty key finds nothing", "[s]\r\n=1\r\n", "s", "", ""}));

// A table's worth of keys is read in one pass; it must give, key by key,
// what single reads give, on the files where the two could part.
struct KeyValuesCase {
  const char* what;
  std::string file;
  std::string section;
  std::map<std::string, std::string> expected;  // folded name -> value
};

void PrintTo(const KeyValuesCase& c, std::ostream* out) { *out << c.what; }

class IniForEachKeyTest : public testing::TestWithParam<KeyValuesCase> {};

// Every name a line of the file could give a read, taken from the bytes
// alone: what stands before a line's first '=' (or the whole line), cut at a
// zero byte, without its blanks. A UTF-16 file of ASCII text is read by its
// low bytes. More names than the file holds do no harm: a read of a name it
// lacks is empty.
std::vector<std::string> NamesToAskFor(std::string_view file) {
  std::string text;
  // Asking for the first two bytes is fine on a shorter file, since substr gives what there is.
  if (file.substr(0, 2) == "\xFF\xFE") {
    // Steps over the mark, then takes the low byte of each unit. The surrogate D83D gives 3D,
    // which is '=', so that line yields an empty name and is not asked for.
    for (size_t i = 2; i < file.size(); i += 2) text += file[i];
  } else {
    text = file;
  }
  std::vector<std::string> names;
  size_t start = 0;
  // Runs one past the last character so that a final line without a break is also handled. Between
  // a CR and its LF an empty line appears, which the empty check below drops.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    std::string_view line = std::string_view(text).substr(start, i - start);
    // With no '=' find gives npos and substr keeps the whole line, which is right for a key
    // without a value. The zero byte is cut before the blanks are trimmed, so "ab \0cd" is asked
    // for as "ab".
    line = line.substr(0, line.find('='));
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (!line.empty()) names.emplace_back(line);
    start = i + 1;
  }
  return names;
}

// Compares the two ways of reading in both directions: what the pass reports must match single
// reads, and what single reads find must be reported. Checking only the first would let the pass
// skip keys unnoticed.
TEST_P(IniForEachKeyTest, GivesWhatAReadOfEachNameGives) {
  const KeyValuesCase& c = GetParam();
  const IniDocument doc(c.file);
  std::map<std::string, std::string> found;
  doc.ForEachKey(c.section, [&](std::string_view name, std::string_view value) {
    // emplace refuses a name already present, so a second report of the same folded name fails
    // here. For "Key=1" and "kEY=2" only "key" with "1" may arrive.
    EXPECT_TRUE(found.emplace(name, value).second) << "twice: " << name;
    EXPECT_EQ(value, doc.Get(c.section, name)) << name;
  });
  EXPECT_EQ(found, c.expected);
  // Every name a read finds is among them (a read of a missing key is empty).
  for (const std::string& name : NamesToAskFor(c.file)) {
    if (!doc.Get(c.section, name).empty()) {
      // The pass reports folded names, so the file's spelling is folded before it is looked up.
      EXPECT_EQ(found.count(AsciiLower(name)), 1u) << name;
    }
  }
}

// UTF-16 LE bytes of ASCII text.
std::string Utf16Ascii(std::string_view text) {
  // Starts with the UTF-16 mark, so a piece appended to other UTF-16 text has to drop its first
  // two bytes.
  std::string out = "\xFF\xFE";
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

// The value just inside the limit has 10237 characters and two quotes, 10239 bytes in all, so
// nothing is cut. The name before the zero byte in "ab \0cd" keeps a trailing blank, while a read
// trims the name it asks for, so the two can never meet and the pass leaves it out. In the last
// case the literal is split after "=\0" because "\01" would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniForEachKeyTest,
    testing::Values(
        KeyValuesCase{"names folded, the first of a name wins", "[Sec]\r\nKey=1\r\nkEY=2\r\nB=3\r\n", "sEC",
                      {{"key", "1"}, {"b", "3"}}},
        KeyValuesCase{"a first key without '=' is empty", "[s]\r\nk\r\nk=2\r\n", "s", {{"k", ""}}},
        KeyValuesCase{"blanks around names and values", "  [ s ]  \r\n\t k \t=\t v \x0b\r\n", "s ", {{"k", "v"}}},
        KeyValuesCase{"quotes go", "[s]\r\na=\"x y\"\r\nb='z'\r\nc=\"w\r\nd=\"\"\r\n", "s",
                      {{"a", "x y"}, {"b", "z"}, {"c", "\"w"}, {"d", ""}}},
        KeyValuesCase{"only the first section of a name", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s", {{"a", "1"}}},
        // A comment is a key to the profile functions, named with its ';'.
        KeyValuesCase{"keys of other sections stay out", "k=0\r\n[t]\r\nk=1\r\n[s]\r\n;k=2\r\nj=3\r\n", "s",
                      {{";k", "2"}, {"j", "3"}}},
        KeyValuesCase{"values cut at the read limit", "[s]\r\nk=" + kLongValue + "\r\nq=\"" + kLongValue +
                      "\"\r\ng=" + Repeat("中", 6000) + "\r\n", "s",
                      {{"k", kLongValue.substr(0, 10239)}, {"q", kLongValue.substr(0, 10239)}, {"g", Repeat("中", 5119)}}},
        KeyValuesCase{"a value just inside the limit stays whole", "[s]\r\nk=\"" + kLongValue.substr(0, 10237) + "\"\r\n", "s",
                      {{"k", kLongValue.substr(0, 10237)}}},
        KeyValuesCase{"a trail byte in A-Z is no letter", "[s]\r\n丄=1\r\n", "s", {{"丄", "1"}}},
        KeyValuesCase{"a lead byte takes the CR into the value", "[s]\r\nk=\x81\r\nj=2\r\n", "s",
                      {{"k", "\x81\r"}, {"j", "2"}}},
        KeyValuesCase{"names no read can ask for stay out", "[s]\r\n=1\r\nab \0cd=2\r\nk\0x=3\r\n"s, "s", {{"k", "3"}}},
        KeyValuesCase{"a missing section has none", "[s]\r\nk=1\r\n", "t", {}},
        KeyValuesCase{"UTF-8 with a mark", "\xEF\xBB\xBF[s]\r\nK=1\r\n", "s", {{"k", "1"}}},
        KeyValuesCase{"UTF-16", Utf16Ascii("[s]\r\nK=1\r\nk=2\r\n"), "S", {{"k", "1"}}},
        // U+1F600 is no GBK character: its name matches nothing, not even "?".
        KeyValuesCase{"UTF-16 name with a character GBK lacks", Utf16Ascii("[s]\r\n") + "\x3D\xD8\x00\xDE=\0" "1\0\r\0\n\0"s +
                      Utf16Ascii("?=2\r\n").substr(2), "s", {{"?", "2"}}}));

// The file before and after one Set. Equal bytes in both mean that the call must change nothing
// and return false.
struct WriteCase {
  const char* what;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyWhatItWrites) {
  const WriteCase& c = GetParam();
  IniDocument doc(c.before);
  // The return value tells whether the document changed, not whether the name was valid or found.
  // Writing "1" over " k = 1 " returns false, since the key already reads as "1".
  EXPECT_EQ(doc.Set(c.section, c.key, c.value), c.before != c.after) << c.what;
  EXPECT_EQ(doc.Serialize(), c.after) << c.what;
  // The model after the change is what a fresh read of the bytes gives.
  EXPECT_EQ(doc.Get(c.section, c.key), IniDocument(c.after).Get(c.section, c.key)) << c.what;
}

// A changed line is rebuilt: "  k = old  \n" becomes "k=new\n", losing its indent and blanks but
// keeping the key's spelling and its own LF. Lines that are added end in CRLF even in an LF file.
// A new key goes after the section's last line that is not blank, so blank lines before the next
// header stay there; a comment counts as a line. In new lines leading blanks go and trailing ones
// stay, so "  v  " is written as "v  ".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(
        WriteCase{"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"value replaced in place, rest kept", "; top\n[s]\n  k = old  \n\nj=1\n", "s", "k", "new",
                  "; top\n[s]\nk=new\n\nj=1\n"},
        WriteCase{"key keeps its spelling", "[s]\r\nKey=1\r\n", "S", "kEY", "2", "[s]\r\nKey=2\r\n"},
        WriteCase{"same value changes nothing", "[s]\r\n k = 1 \r\n\r\n", "s", "k", "1",
                  "[s]\r\n k = 1 \r\n\r\n"},
        WriteCase{"new key after the last key", "[s]\r\na=1\r\n[t]\r\nb=2\r\n", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n[t]\r\nb=2\r\n"},
        WriteCase{"new key before trailing blank lines", "[s]\r\na=1\r\n\r\n  \r\n[t]\r\n", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n\r\n  \r\n[t]\r\n"},
        WriteCase{"new key after a comment, which counts as a line", "[s]\r\na=1\r\n;c\r\n\r\n", "s", "k",
                  "v", "[s]\r\na=1\r\n;c\r\nk=v\r\n\r\n"},
        WriteCase{"new key in a section without keys", "[s]\r\n\r\n[t]\r\n", "s", "k", "v",
                  "[s]\r\nk=v\r\n\r\n[t]\r\n"},
        WriteCase{"new key into the first of two sections", "[s]\r\na=1\r\n[s]\r\nb=2\r\n", "s", "b", "3",
                  "[s]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"},
        WriteCase{"new section at the end", "[s]\r\na=1\r\n", "t", "k", "v", "[s]\r\na=1\r\n[t]\r\nk=v\r\n"},
        WriteCase{"new section after trailing blank lines", "[s]\r\na=1\r\n\r\n", "t", "k", "v",
                  "[s]\r\na=1\r\n\r\n[t]\r\nk=v\r\n"},
        WriteCase{"unterminated last line gets a line break", "[s]\r\na=1", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n"},
        WriteCase{"unterminated last line before a new section", "[s]\nk=1", "t", "k", "v",
                  "[s]\nk=1\r\n[t]\r\nk=v\r\n"},
        WriteCase{"key without '=' gets the value", "[s]\r\nk\r\n", "s", "k", "1", "[s]\r\nk=1\r\n"},
        WriteCase{"comment keys are not touched", "[s]\r\n;k=1\r\n", "s", "k", "2", "[s]\r\n;k=1\r\nk=2\r\n"},
        WriteCase{"value loses leading blanks, keeps trailing", "", "s", "k", "  v  ", "[s]\r\nk=v  \r\n"},
        WriteCase{"created names keep trailing blanks", "", "s ", "k ", "v", "[s ]\r\nk =v\r\n"},
        WriteCase{"GBK names", "", "选择框", "选择框开机启动", "真", "[选择框]\r\n选择框开机启动=真\r\n"},
        WriteCase{"UTF-8 mark stays first", "\xEF\xBB\xBF[s]\r\n", "s", "k", "1",
                  "\xEF\xBB\xBF[s]\r\nk=1\r\n"},
        WriteCase{"value with a line break makes two lines", "", "s", "k", "a\r\nb=c", "[s]\r\nk=a\r\nb=c\r\n"},
        WriteCase{"empty section name writes nothing", "[s]\r\n", "", "k", "v", "[s]\r\n"},
        WriteCase{"empty key writes nothing", "[s]\r\n", "s", " ", "v", "[s]\r\n"}));

TEST(IniDocumentTest, WrittenLinesThatReadDifferentlyAreReadAsTheFileSays) {
  IniDocument doc("[s]\r\n");
  doc.Set("s", "a=b", "1");  // the line "a=b=1" is the key "a"
  // The first '=' ends the name, so the written line is found under "a" and not under the name
  // given to Set. The model has to follow the bytes, not the arguments.
  EXPECT_EQ(doc.Get("s", "a"), "b=1");
  EXPECT_EQ(doc.Get("s", "a=b"), "");
  // The break inside the value makes "[t]" a line of its own. The next Set must find that section
  // instead of adding a second one at the end.
  doc.Set("s", "k", "x\r\n[t]");  // the value opens a section
  doc.Set("t", "j", "2");
  EXPECT_EQ(doc.Serialize(), "[s]\r\na=b=1\r\nk=x\r\n[t]\r\nj=2\r\n");
  doc.Set("s", "e", "\x81");  // the lead byte takes the CR into the value
  // The line is written with CRLF, but \x81 pairs with the CR, so only the LF ends the line and
  // the value reads back two bytes long.
  EXPECT_EQ(doc.Get("s", "e"), "\x81\r");
}

// Many writes to one document give the bytes that writing each one to the
// file, and reading the file again, gives.
TEST(IniDocumentTest, ManyWritesEqualOneWriteAtATime) {
  // The pools are picked to collide: headers that differ only in case or blanks, comments,
  // unclosed brackets, a bare lead byte, and characters whose second byte may look like a bracket.
  // Short files drawn from them often repeat a section or key, where the choice of the first match
  // matters.
  const std::vector<std::string> lines = {"[s]",  "[S]",   "[ s ]", "k=1",   " K = 2 ", ";k=3",  "k",
                                          "",     "  ",    "[t]",   "=x",    "[a]]",    "\x81",  "乚",
                                          "[亅]", "j\t=v", "[",     "k=\"q\"", "[新]",   "\x1a"};
  const std::vector<std::string> endings = {"\r\n", "\n", "\r"};
  const std::vector<std::string> sections = {"s", "S", "t", "new", "亅", "sec ", "a]", "新"};
  const std::vector<std::string> keys = {"k", "K", "j", "new", "[x]", "a=b", "k ", "乚", ";k"};
  const std::vector<std::string> values = {"1", "2", " 3", "v  ", "\"q\"", "a\r\nb=c", "\x81", "乚", ""};
  // The fixed seed repeats the same sequence from run to run, so a failing round can be
  // reproduced.
  std::mt19937 random(12345);
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  for (int round = 0; round < 1500; ++round) {
    std::string file;
    const int lineCount = std::uniform_int_distribution<int>(0, 8)(random);
    for (int i = 0; i < lineCount; ++i) file += pick(lines) + pick(endings);
    // Takes off one byte. After LF or a lone CR the last line is left open; after CRLF a CR
    // remains and still ends the line.
    if (random() % 4 == 0 && !file.empty()) file.pop_back();  // no final line break
    IniDocument batch(file);
    std::string oneAtATime = file;
    const int writes = std::uniform_int_distribution<int>(1, 6)(random);
    for (int w = 0; w < writes; ++w) {
      // The three picks are made once and shared, so both paths write the same section, key and
      // value.
      const std::string s = pick(sections), k = pick(keys), v = pick(values);
      batch.Set(s, k, v);
      // Parsing anew before each write removes any state kept from earlier ones. The batch
      // document has no such reset, so a stale position or index in it shows up as a difference.
      IniDocument single(oneAtATime);
      single.Set(s, k, v);
      oneAtATime = single.Serialize();
    }
    ASSERT_EQ(batch.Serialize(), oneAtATime) << "file: " << file;
    const IniDocument reread(oneAtATime);
    // Equal bytes could still hide a wrong lookup table, so all 72 pairs of section and key are
    // also read from the batch document and from a fresh parse.
    for (const std::string& s : sections) {
      for (const std::string& k : keys) ASSERT_EQ(batch.Get(s, k), reread.Get(s, k)) << oneAtATime;
    }
  }
}

TEST(IniDocumentTest, ParseAndSerializeGiveBackEveryByte) {
  // Includes inputs with no section at all. The s suffix keeps the two zero bytes; as a plain
  // literal that entry would be an empty string.
  const std::string files[] = {"", "\r\n\r\n", "; x\n[s]\r\n k = v \r\n\rjunk\n\x81", "\xEF\xBB\xBF", "\0\0"s};
  for (const std::string& file : files) EXPECT_EQ(IniDocument(file).Serialize(), file);
}



// One text in three encodings. The GBK form is the reference for reads, and the Unicode forms are
// stored without a mark.
struct EncodedCase {
  const char* what;
  std::string gbk;
  std::u16string utf16;
  std::u8string utf8;
};

// In the untidy text the GBK bytes A1 A1 and U+3000 are the same full-width blank, which is not
// trimmed as a blank. "Mark only" has no text, so its Unicode files hold no lines to find.
const EncodedCase kEncodedFiles[] = {
    {"flags", "[列表框单选]\r\n0=1\r\n1=0\r\n2= 1 \r\n", u"[列表框单选]\r\n0=1\r\n1=0\r\n2= 1 \r\n",
     u8"[列表框单选]\r\n0=1\r\n1=0\r\n2= 1 \r\n"},
    {"check boxes", "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=真\r\n",
     u"[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=真\r\n", u8"[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=真\r\n"},
    {"untidy lines", "; 注释\n  [ 选择框 ]  \n\t选择框开机启动 = \"真\" \r\rx=\xA1\xA1y", u"; 注释\n  [ 选择框 ]  \n\t选择框开机启动 = \"真\" \r\rx=\u3000y",
     u8"; 注释\n  [ 选择框 ]  \n\t选择框开机启动 = \"真\" \r\rx=\u3000y"},
    {"zero character ends a value", "[s]\r\nk=ab\0cd\r\n"s, u"[s]\r\nk=ab\0cd\r\n"s, u8"[s]\r\nk=ab\0cd\r\n"s},
    {"mark only", "", u"", u8""},
};

TEST(IniEncodingTest, UnicodeFilesReadAsTheSameFileInGbk) {
  // The keys are asked of all the files, including those that lack them; there both reads must be
  // empty.
  const std::vector<IniKey> keys = {{"列表框单选", "0"}, {"列表框单选", "1"}, {"列表框单选", "2"}, {"选择框", "选择框1定时关机"},
                                    {"选择框", "选择框开机启动"}, {"选择框", "x"}, {"s", "k"}};
  for (const EncodedCase& c : kEncodedFiles) {
    const IniDocument gbk(c.gbk), utf16(test::Utf16File(c.utf16)), utf8(test::Utf8File(c.utf8));
    for (const IniKey& k : keys) {
      EXPECT_EQ(utf16.Get(k.section, k.key), gbk.Get(k.section, k.key)) << c.what << " UTF-16 " << k.key;
      EXPECT_EQ(utf8.Get(k.section, k.key), gbk.Get(k.section, k.key)) << c.what << " UTF-8 " << k.key;
    }
    EXPECT_EQ(IniDocument(test::Utf16File(c.utf16)).Serialize(), test::Utf16File(c.utf16)) << c.what;
    EXPECT_EQ(IniDocument(test::Utf8File(c.utf8)).Serialize(), test::Utf8File(c.utf8)) << c.what;
  }
  // A fixed expected value. The comparisons above would also hold if all the reads came back
  // empty.
  EXPECT_EQ(IniDocument(test::Utf16File(u"[选择框]\r\n选择框开机启动=真\r\n")).Get("选择框", "选择框开机启动"), "真");
}

TEST(IniEncodingTest, WritesGoIntoTheFileInTheEncodingFound) {
  struct Case {
    std::u16string before16, after16;
    std::u8string before8, after8;
    std::string section, key, value;
  };
  // Covers an added key, a replaced line with LF breaks, a new section after an unterminated line,
  // and a file without text. In the last one the mark alone decides the encoding of what is
  // written.
  const Case cases[] = {
      {u"[列表框单选]\r\n0=1\r\n", u"[列表框单选]\r\n0=1\r\n1=0\r\n", u8"[列表框单选]\r\n0=1\r\n",
       u8"[列表框单选]\r\n0=1\r\n1=0\r\n", "列表框单选", "1", "0"},
      {u"; 注释\n[选择框]\n 选择框开机启动 = 假 \n", u"; 注释\n[选择框]\n选择框开机启动=真\n", u8"; 注释\n[选择框]\n 选择框开机启动 = 假 \n",
       u8"; 注释\n[选择框]\n选择框开机启动=真\n", "选择框", "选择框开机启动", "真"},
      {u"[s]\r\nk=1", u"[s]\r\nk=1\r\n[选择框]\r\n选择框开机启动=真\r\n", u8"[s]\r\nk=1",
       u8"[s]\r\nk=1\r\n[选择框]\r\n选择框开机启动=真\r\n", "选择框", "选择框开机启动", "真"},
      {u"", u"[列表框单选]\r\n0=1\r\n", u8"", u8"[列表框单选]\r\n0=1\r\n", "列表框单选", "0", "1"},
  };
  for (const Case& c : cases) {
    IniDocument utf16(test::Utf16File(c.before16));
    // Section, key and value are passed in GBK whatever the file's encoding. The document converts
    // them on the way in, and the Get below must return the GBK value again.
    EXPECT_TRUE(utf16.Set(c.section, c.key, c.value));
    EXPECT_EQ(utf16.Serialize(), test::Utf16File(c.after16)) << c.key;
    EXPECT_EQ(utf16.Get(c.section, c.key), c.value);
    IniDocument utf8(test::Utf8File(c.before8));
    EXPECT_TRUE(utf8.Set(c.section, c.key, c.value));
    EXPECT_EQ(utf8.Serialize(), test::Utf8File(c.after8)) << c.key;
  }
}

// An editor may put characters into the file that GBK does not have: a read
// gives "?" for them, as the ANSI profile function does, a name holding one
// is no name the program can ask for, and every line that no write touches
// keeps its bytes.
TEST(IniEncodingTest, CharactersGbkLacksSurviveEveryWrite) {
  const std::u16string before = u"; 铃 😀 ก\r\n[s]\r\nk😀=1\r\nk?=2\r\nv=a\u0E01b\r\n[ก]\r\nx=3\r\n";
  for (const std::string& file : {test::Utf16File(before), test::Utf8File(u8"; 铃 😀 ก\r\n[s]\r\nk😀=1\r\nk?=2\r\nv=aกb\r\n[ก]\r\nx=3\r\n")}) {
    IniDocument doc(file);
    // The line "k😀=1" stands first. If its name were compared after the emoji had become "?", this
    // read would give "1" instead of "2".
    EXPECT_EQ(doc.Get("s", "k?"), "2");
    EXPECT_EQ(doc.Get("s", "v"), "a?b");
    EXPECT_EQ(doc.Get("?", "x"), "");
    // Rewriting the line replaces its value, so the Thai letter in it goes. The same letter in the
    // comment and in the header must survive, as those lines are not written.
    EXPECT_TRUE(doc.Set("s", "v", "4"));
    EXPECT_TRUE(doc.Set("s", "new", "5"));
    EXPECT_TRUE(doc.Set("?", "x", "6"));  // a section of its own, at the end
    // The first byte tells which of the two files this round uses: the UTF-16 mark starts with FF,
    // the UTF-8 mark with EF.
    const IniDocument expected(file[0] == '\xFF'
                                   ? test::Utf16File(u"; 铃 😀 ก\r\n[s]\r\nk😀=1\r\nk?=2\r\nv=4\r\nnew=5\r\n[ก]\r\nx=3\r\n[?]\r\nx=6\r\n")
                                   : test::Utf8File(u8"; 铃 😀 ก\r\n[s]\r\nk😀=1\r\nk?=2\r\nv=4\r\nnew=5\r\n[ก]\r\nx=3\r\n[?]\r\nx=6\r\n"));
    EXPECT_EQ(doc.Serialize(), expected.Serialize());
  }
}

// Damage must be neither repaired nor spread: without a write the bytes come back as they were,
// and a write must still leave a file in which the written key can be found.
TEST(IniEncodingTest, DamagedUnicodeFilesGiveBackEveryByteUntilWritten) {
  const std::string files[] = {
      test::Utf16File(u"[s]\r\nk=1\r\n") + "\x41",           // an odd last byte
      test::Utf16File(u"[s]\r\nk=\xD800\r\nj=2\r\n"),      // an unpaired surrogate
      "\xEF\xBB\xBF[s]\r\nk=\xC0\xAF\xFF\r\nj=2\r\n",  // no UTF-8
  };
  for (const std::string& file : files) {
    IniDocument doc(file);
    EXPECT_EQ(doc.Serialize(), file);
    // The first file has no "j", so a line is added after the odd byte's place; the other two have
    // theirs replaced.
    EXPECT_TRUE(doc.Set("s", "j", "3"));
    EXPECT_EQ(IniDocument(doc.Serialize()).Get("s", "j"), "3");
  }
  EXPECT_EQ(IniDocument(files[0]).Get("s", "k"), "1");
  EXPECT_EQ(IniDocument(files[1]).Get("s", "j"), "2");
  // The three bytes C0 AF FF form no character, and each one reads as its own "?".
  EXPECT_EQ(IniDocument(files[2]).Get("s", "k"), "???");
}

TEST(IniReadWriteTest, AFileThatCannotBeReadIsToldFromAMissingOneAndNotReplaced) {
  MemoryFileSystem fs;
  fs.files["/a.ini"] = "[s]\r\nk=1\r\n";
  fs.unreadable = {"/a.ini"};
  FileRead read = FileRead::Read;
  // The result still has one entry per key when the file cannot be read. An empty value alone
  // cannot tell this from a missing key or file; the status can.
  EXPECT_EQ(IniReadAll(fs, "/a.ini", {{"s", "k"}}, &read), std::vector<std::string>{""});
  EXPECT_EQ(read, FileRead::Unreadable);
  // Treating an unreadable file as empty would replace its contents with just the new key. Both
  // write functions must fail before any replacement.
  EXPECT_FALSE(IniWriteAll(fs, "/a.ini", {{"s", "j", "2"}}));
  EXPECT_FALSE(IniWrite(fs, "/a.ini", "s", "k", "2"));
  EXPECT_EQ(fs.replacements, 0);
  EXPECT_EQ(fs.files.at("/a.ini"), "[s]\r\nk=1\r\n");

  IniReadAll(fs, "/b.ini", {{"s", "k"}}, &read);
  EXPECT_EQ(read, FileRead::Missing);
  // Once the file can be read again its old value is there, and the status goes back from Missing
  // to Read.
  fs.unreadable.clear();
  EXPECT_EQ(IniReadAll(fs, "/a.ini", {{"s", "k"}}, &read), std::vector<std::string>{"1"});
  EXPECT_EQ(read, FileRead::Read);
}

TEST(IniReadWriteTest, NamesLoseLeadingControlCharactersAndBlanks) {
  MemoryFileSystem fs{"/d"};
  // The path, section and key are all trimmed at the front, with control characters and blanks
  // mixed: "\x01 s" becomes "s". The read below uses other leading characters and must reach the
  // same entry.
  EXPECT_TRUE(IniWrite(fs, " \t/d/a.ini", "\x01 s", "\x1f k", "v"));
  EXPECT_EQ(fs.files.at("/d/a.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(IniRead(fs, "\n/d/a.ini", "  s", "\x05k"), "v");
}

TEST(IniReadWriteTest, AnEmptyNameTouchesNothing) {
  MemoryFileSystem fs;
  fs.files["/d/a.ini"] = "[s]\r\nk=v\r\n";
  // Each row spoils a different name: path, section, key. The last two are not empty as given but
  // become so once blanks and control characters are trimmed.
  const std::string names[][3] = {{"", "s", "k"}, {"/d/a.ini", " ", "k"}, {"/d/a.ini", "s", "\x20\x01"}};
  for (const auto& n : names) {
    EXPECT_FALSE(IniWrite(fs, n[0], n[1], n[2], "x"));
    EXPECT_EQ(IniRead(fs, n[0], n[1], n[2]), "");
  }
  // The names are checked before the file is opened, so even the reads cause no file access.
  EXPECT_EQ(fs.reads, 0);
  EXPECT_EQ(fs.replacements, 0);
  EXPECT_EQ(fs.files.at("/d/a.ini"), "[s]\r\nk=v\r\n");
}

TEST(IniReadWriteTest, MissingFileReadsEmptyAndIsCreatedByAWrite) {
  MemoryFileSystem fs{"/d"};
  EXPECT_EQ(IniRead(fs, "/d/a.ini", "s", "k"), "");
  // A read of a missing file must not create it; only the write does.
  EXPECT_TRUE(fs.files.empty());
  EXPECT_TRUE(IniWrite(fs, "/d/a.ini", "s", "k", "1"));
  EXPECT_EQ(fs.files.at("/d/a.ini"), "[s]\r\nk=1\r\n");
}

TEST(IniReadWriteTest, WritingTheCurrentValueDoesNotReplaceTheFile) {
  MemoryFileSystem fs;
  fs.files["/a.ini"] = "[s]\r\nk = 1\r\n";
  // True means that the file holds the value, not that it was written. "k = 1" already reads as
  // "1", so its blanks stay too.
  EXPECT_TRUE(IniWrite(fs, "/a.ini", "s", "k", "1"));
  EXPECT_EQ(fs.replacements, 0);
}

TEST(IniReadWriteTest, BatchReplacesOnceWithTheBytesOfSingleWrites) {
  const std::string start = "; kept\r\n[列表框单选]\r\n0=0\r\n5=1\r\n\r\n[其他]\r\nx=1\r\n";
  // Mixes a replaced value, added keys, a new section, an entry with an empty section that is
  // skipped, and "X", which must find the existing "x". One bad entry must not stop those after
  // it.
  const std::vector<IniEntry> entries = {{"列表框单选", "0", "1"}, {"列表框单选", "1", "0"},
                                         {"新", "k", "v"},         {"", "k", "skipped"},
                                         {"列表框单选", "2", "-1"}, {"其他", "X", "2"}};
  MemoryFileSystem single;
  single.files["/a.ini"] = start;
  // The single writes build the reference bytes, replacing the file as they go; the batch must
  // reach the same bytes with one replacement.
  for (const IniEntry& e : entries) IniWrite(single, "/a.ini", e.section, e.key, e.value);

  MemoryFileSystem batch;
  batch.files["/a.ini"] = start;
  IniWriteAll(batch, "/a.ini", entries);
  EXPECT_EQ(batch.replacements, 1);
  EXPECT_EQ(batch.files.at("/a.ini"), single.files.at("/a.ini"));
  // Fixes the bytes as well, since both paths could share a mistake. Keys 1 and 2 go after "5=1"
  // and before the blank line, "x" keeps its spelling, and the new section comes last although its
  // entry precedes the one for "X".
  EXPECT_EQ(batch.files.at("/a.ini"),
            "; kept\r\n[列表框单选]\r\n0=1\r\n5=1\r\n1=0\r\n2=-1\r\n\r\n[其他]\r\nx=2\r\n[新]\r\nk=v\r\n");
}

TEST(IniReadWriteTest, FailedReplacementLeavesTheFileAsItWas) {
  MemoryFileSystem fs;
  fs.files["/a.ini"] = "[s]\r\nk=1\r\n";
  fs.failReplace = true;
  // Both entries share one replacement, so when it fails neither reaches the file, and the result
  // is false.
  EXPECT_FALSE(IniWriteAll(fs, "/a.ini", {{"s", "k", "2"}, {"s", "j", "3"}}));
  EXPECT_EQ(fs.files.at("/a.ini"), "[s]\r\nk=1\r\n");
}

TEST(IniReadWriteTest, BatchReadGivesWhatSingleReadsGive) {
  MemoryFileSystem fs;
  fs.files["/a.ini"] = "[s]\r\nk=1\r\nj = \"2\"\r\n[t]\r\nk=3\r\n";
  // Covers a different case, a missing key, an empty section and a missing section. Names that
  // find nothing still take up a place, so values[i] belongs to keys[i].
  const std::vector<IniKey> keys = {{"s", "k"}, {"S", "J"}, {"t", "k"}, {"t", "j"}, {"", "k"}, {"u", "k"}};
  const std::vector<std::string> values = IniReadAll(fs, "/a.ini", keys);
  ASSERT_EQ(values.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(values[i], IniRead(fs, "/a.ini", keys[i].section, keys[i].key));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3", "", "", ""}));
}

}  // namespace
}  // namespace qom
