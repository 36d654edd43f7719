/*
 * Checks how the flags of a task list are saved to and loaded from one section of an INI file,
 * where each key is a row's index. A row holds its flag as a state image, so saving converts
 * images to numbers and loading converts file values back into images. Saving merges into the text
 * already in the file, which makes a readable file a precondition of replacing it. The tests run
 * on an in-memory file system whose counters and failure switches show what was read, replaced or
 * refused. Two parameterized suites cover the conversion of values and the lookup of keys.
 */
#include "tasks/enabled_flags.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"
#include "support/memory_file_system.h"

using namespace std::string_literals;

namespace qom {
namespace {

using fakes::MemoryFileSystem;

const std::string kPath = "/d/qomin3.ini";

// Each flag goes through StateImageForFlag, because a row stores the image and EnabledFlag()
// derives the flag from it. The other fields keep their defaults.
TaskRows RowsWithFlags(std::initializer_list<int32_t> flags) {
  TaskRows rows;
  for (int32_t flag : flags) {
    TaskRow row;
    row.stateImage = StateImageForFlag(flag);
    rows.push_back(row);
  }
  return rows;
}

TEST(EnabledFlagsTest, SavesEachFlagUnderItsRowIndexInOneReplacement) {
  MemoryFileSystem fs{"/d"};
  EXPECT_TRUE(SaveEnabledFlags(fs, kPath, RowsWithFlags({1, 0, 1, -1})));
  EXPECT_EQ(fs.replacements, 1);
  EXPECT_EQ(fs.files.at(kPath), "[列表框单选]\r\n0=1\r\n1=0\r\n2=1\r\n3=-1\r\n");
}

TEST(EnabledFlagsTest, KeysOfRowsThatAreGoneStay) {
  MemoryFileSystem fs{"/d"};
  // Three keys meet two rows: keys 0 and 1 are updated in place, while 2=1 has no row and must
  // survive the save.
  fs.files[kPath] = "[列表框单选]\r\n0=1\r\n1=1\r\n2=1\r\n";
  EXPECT_TRUE(SaveEnabledFlags(fs, kPath, RowsWithFlags({0, 1})));
  EXPECT_EQ(fs.files.at(kPath), "[列表框单选]\r\n0=0\r\n1=1\r\n2=1\r\n");

  // Both rows start at 1, so the 0 expected in row 0 can only come from the file.
  TaskRows two = RowsWithFlags({1, 1});
  LoadEnabledFlags(fs, kPath, two);
  EXPECT_EQ(two[0].EnabledFlag(), 0);
  EXPECT_EQ(two[1].EnabledFlag(), 1);
}

std::string Utf8Text(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

// Saved by Notepad as UTF-8 without a mark: its section is found only as
// UTF-8, so it is read and written so.
TEST(EnabledFlagsTest, AFileSavedAsUtf8WithoutAMarkIsReadAndWrittenAsUtf8) {
  MemoryFileSystem fs{"/d"};
  fs.files[kPath] = Utf8Text(u8"; 学校的铃\r\n[列表框单选]\r\n0=1\r\n");
  TaskRows rows = RowsWithFlags({0, 0});
  EXPECT_EQ(LoadEnabledFlags(fs, kPath, rows), FileRead::Read);
  EXPECT_EQ(rows[0].EnabledFlag(), 1);
  // Row 1 has no key in the file yet, so this save must add 1=1 after the existing key while the
  // comment line keeps its UTF-8 bytes.
  rows[1].stateImage = StateImageForFlag(1);
  ASSERT_TRUE(SaveEnabledFlags(fs, kPath, rows));
  EXPECT_EQ(fs.files.at(kPath), Utf8Text(u8"; 学校的铃\r\n[列表框单选]\r\n0=1\r\n1=1\r\n"));
  // In GBK, the same comment is valid UTF-8 too, but the section is GBK.
  fs.files[kPath] = "; 学校\r\n[列表框单选]\r\n0=1\r\n";
  // The rows still hold 1 and 1 from the first half. The encoding follows from where the section
  // is found, so the added key and the kept text stay GBK here.
  ASSERT_TRUE(SaveEnabledFlags(fs, kPath, rows));
  EXPECT_EQ(fs.files.at(kPath), "; 学校\r\n[列表框单选]\r\n0=1\r\n1=1\r\n");
}

TEST(EnabledFlagsTest, NoRowsLeaveTheFileAlone) {
  MemoryFileSystem fs{"/d"};
  EXPECT_TRUE(SaveEnabledFlags(fs, kPath, {}));
  EXPECT_TRUE(fs.files.empty());
  TaskRows none;
  LoadEnabledFlags(fs, kPath, none);
  // With no rows to fill, loading returns without even opening the file.
  EXPECT_EQ(fs.reads, 0);
  EXPECT_EQ(fs.replacements, 0);
}

// Held by another program: every task comes up not enabled, the caller
// learns why, and no save replaces the file.
TEST(EnabledFlagsTest, AFileThatCannotBeReadLoadsNoFlagsAndSaysSo) {
  MemoryFileSystem fs{"/d"};
  fs.files[kPath] = "[列表框单选]\r\n0=1\r\n";
  fs.unreadable = {kPath};
  TaskRows rows = RowsWithFlags({1});
  EXPECT_EQ(LoadEnabledFlags(fs, kPath, rows), FileRead::Unreadable);
  // The row held 1 before the load, so a failed read still overwrites rows instead of leaving old
  // flags in place.
  EXPECT_EQ(rows[0].EnabledFlag(), 0);
  // The save has to merge with text it cannot read; replacing the file anyway would lose its other
  // content.
  EXPECT_FALSE(SaveEnabledFlags(fs, kPath, RowsWithFlags({0})));
  EXPECT_EQ(fs.files.at(kPath), "[列表框单选]\r\n0=1\r\n");

  fs.unreadable.clear();
  EXPECT_EQ(LoadEnabledFlags(fs, kPath, rows), FileRead::Read);
  EXPECT_EQ(rows[0].EnabledFlag(), 1);
  // A missing file is reported apart from an unreadable one, so a caller can tell a first run from
  // a locked file.
  EXPECT_EQ(LoadEnabledFlags(fs, "/d/none.ini", rows), FileRead::Missing);
}

TEST(EnabledFlagsTest, FailedReplacementReturnsFalse) {
  MemoryFileSystem fs{"/d"};
  fs.failReplace = true;
  EXPECT_FALSE(SaveEnabledFlags(fs, kPath, RowsWithFlags({1})));
}

struct LoadCase {
  const char* value;  // nullptr: no such key
  int32_t flag;
};

class EnabledFlagLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(EnabledFlagLoadTest, ValueBecomesTheFlag) {
  MemoryFileSystem fs{"/d"};
  // Without a value, the file still has the section but holds a key for row 1 only, which tests a
  // missing key rather than a missing section.
  fs.files[kPath] = GetParam().value ? std::string("[列表框单选]\r\n0=") + GetParam().value + "\r\n"
                                     : std::string("[列表框单选]\r\n1=1\r\n");
  TaskRows rows = RowsWithFlags({1});
  LoadEnabledFlags(fs, kPath, rows);
  EXPECT_EQ(rows[0].EnabledFlag(), GetParam().flag) << (GetParam().value ? GetParam().value : "(missing)");
}

// Values from 0 up repeat every 16: 14 stays 14, 15 gives -1, 16 gives 0 and 17 gives 1. The
// negative values listed all become -1. Text is read up to the first non-digit, so "1abc" is 1 and
// "abc" is 0. The literal "\xA1\xA1" "1" is split because the hex escape would otherwise take in
// the digit.
INSTANTIATE_TEST_SUITE_P(Cases, EnabledFlagLoadTest,
                         testing::Values(LoadCase{"1", 1}, LoadCase{"0", 0}, LoadCase{"-1", -1},
                                         LoadCase{"-2", -1}, LoadCase{"-2147483648", -1}, LoadCase{"14", 14},
                                         LoadCase{"15", -1}, LoadCase{"16", 0}, LoadCase{"17", 1},
                                         LoadCase{"2147483647", -1}, LoadCase{"99999999999", -1},
                                         LoadCase{"１", 1}, LoadCase{" 1", 1}, LoadCase{"\xA1\xA1" "1", 1},
                                         LoadCase{"1abc", 1}, LoadCase{"abc", 0}, LoadCase{"", 0},
                                         LoadCase{nullptr, 0}));

// The rows' keys are looked up all at once; each row must get what a read
// of its own key gives, however the file spells its keys.
struct RowKeysCase {
  const char* what;
  std::string file;
  // Must hold three values, as the test indexes it once for each of its three rows.
  std::vector<int32_t> flags;  // of rows 0, 1, 2
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RowKeysCase& c, std::ostream* out) { *out << c.what; }

class EnabledFlagRowKeysTest : public testing::TestWithParam<RowKeysCase> {};

TEST_P(EnabledFlagRowKeysTest, EachRowReadsItsOwnKey) {
  MemoryFileSystem fs{"/d"};
  fs.files[kPath] = GetParam().file;
  // Starting at 5, a value no case expects, exposes a row that the load left untouched.
  TaskRows rows = RowsWithFlags({5, 5, 5});
  EXPECT_EQ(LoadEnabledFlags(fs, kPath, rows), FileRead::Read);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].EnabledFlag(), GetParam().flags[r]) << "row " << r;
    // The reference result: one ordinary lookup per key, converted in the same way as the bulk
    // load should do it.
    const std::string single = IniRead(fs, kPath, "列表框单选", std::to_string(r));
    EXPECT_EQ(rows[r].EnabledFlag(), FlagFromFileValue(TextToInt(single))) << "row " << r;
  }
}

// "[列表框单选]" in UTF-16 LE and in UTF-8.
const std::string kSectionUtf16 = "[\0\x17\x52\x68\x88\x46\x68\x55\x53\x09\x90]\0"s;
const std::string kSectionUtf8 = "[\xE5\x88\x97\xE8\xA1\xA8\xE6\xA1\x86\xE5\x8D\x95\xE9\x80\x89]";

// A line "1" without an equals sign still counts as the first key 1, so the later 1=1 is ignored
// and the flag is 0. The UTF-16 text needs the s suffix to keep its zero bytes, and its pieces are
// split so that \0 before a digit is not read as a longer octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnabledFlagRowKeysTest,
    testing::Values(
        RowKeysCase{"keys in any order, blanks around them", "[列表框单选]\r\n2=2\r\n \t1 = 1 \r\n", {0, 1, 2}},
        RowKeysCase{"no other spelling of a number", "[列表框单选]\r\n01=1\r\n+1=1\r\n1.0=1\r\n1e0=1\r\n２=1\r\n",
                    {0, 0, 0}},
        RowKeysCase{"the first key of a row wins", "[列表框单选]\r\n0=1\r\n0=2\r\n1\r\n1=1\r\n", {1, 0, 0}},
        RowKeysCase{"only the first section of the name", "[列表框单选]\r\n0=1\r\n[列表框单选]\r\n1=1\r\n", {1, 0, 0}},
        RowKeysCase{"the section's name trimmed", "[ 列表框单选 ]\r\n2=1\r\n", {0, 0, 1}},
        RowKeysCase{"keys of rows past the end and of other sections", "[x]\r\n0=1\r\n[列表框单选]\r\n3=1\r\n30=1\r\n",
                    {0, 0, 0}},
        RowKeysCase{"quoted values", "[列表框单选]\r\n0=\"1\"\r\n1='2'\r\n", {1, 2, 0}},
        RowKeysCase{"UTF-16", "\xFF\xFE"s + kSectionUtf16 + "\r\0\n\0" "1\0=\0" "1\0"s, {0, 1, 0}},
        RowKeysCase{"UTF-8 with a mark", "\xEF\xBB\xBF" + kSectionUtf8 + "\r\n2=1\r\n", {0, 0, 1}}));

TEST(EnabledFlagsTest, MissingFileLoadsAllNotEnabledAndIsNotCreated) {
  MemoryFileSystem fs{"/d"};
  TaskRows rows = RowsWithFlags({1, -1, 1});
  LoadEnabledFlags(fs, kPath, rows);
  for (const TaskRow& row : rows) EXPECT_EQ(row.EnabledFlag(), 0);
  EXPECT_TRUE(fs.files.empty());
}

TEST(EnabledFlagsTest, MinusOneLoadsAndSavesBackAsMinusOne) {
  MemoryFileSystem fs{"/d"};
  fs.files[kPath] = "[列表框单选]\r\n0=-1\r\n";
  TaskRows rows = RowsWithFlags({0});
  LoadEnabledFlags(fs, kPath, rows);
  // Image 0 stands for flag -1, which differs from flag 0; mixing them up would rewrite the key as
  // 0=0.
  EXPECT_EQ(rows[0].stateImage, 0);
  SaveEnabledFlags(fs, kPath, rows);
  EXPECT_EQ(fs.files.at(kPath), "[列表框单选]\r\n0=-1\r\n");
}

TEST(EnabledFlagsTest, RangeRuleAgreesWithTheListsStateImage) {
  // The range covers negatives and many cycles of 16, so the direct rule and the detour through
  // the state image cannot drift apart unnoticed.
  for (int32_t v = -40; v <= 1000; ++v) {
    EXPECT_EQ(FlagFromFileValue(v), FlagForStateImage(StateImageForFlag(v))) << v;
    EXPECT_GE(FlagFromFileValue(v), -1);
    EXPECT_LE(FlagFromFileValue(v), 14);
  }
}

}  // namespace
}  // namespace qom
