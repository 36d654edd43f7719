/*
 * Checks the byte format of a saved task table, from encoding and decoding to saving and loading.
 * A table row becomes seven records, one of kind 0 that starts the row and six column records, and
 * the tests compare these with bytes built apart from the encoder. Damaged input goes both to the
 * decoder, which keeps what it can read, and to the whole-file check, which rejects it. Saving and
 * loading run on an in-memory file system and on a temporary folder on disk.
 */
#include "tasks/task_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "../common/memory_file_system.h"
#include "common/gbk_literals.h"
#include "common/posix_file_system.h"

using namespace std::string_literals;

namespace qom {
namespace {

TaskRow Row(std::array<std::string, kColumnCount> cells, int32_t value = 0) {
  TaskRow row;
  row.cells = std::move(cells);
  row.value = value;
  return row;
}

void ExpectSameRows(const TaskRows& actual, const TaskRows& expected) {
  // A size mismatch ends this helper before the loop can index past a shorter table; the calling
  // test itself goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(actual[r].cells, expected[r].cells) << "row " << r;
    EXPECT_EQ(actual[r].value, expected[r].value) << "row " << r;
    // Records hold FF bytes in this field, so the check is against a fixed 1, not the expected
    // row's value.
    EXPECT_EQ(actual[r].stateImage, 1) << "row " << r << " comes back not enabled";
  }
}

// One record as the list stores it: kind, image, state image, indent, value,
// text, spare text.
std::string Record(char kind, const std::string& text, int32_t value = 0, const std::string& spare = "") {
  std::string r(1, kind);
  // The s suffix keeps the four zero bytes; a plain C string would end after the FF bytes and
  // shift all that follows.
  r += "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0"s;
  // Low byte first, and through unsigned so that negative values split cleanly: -2 gives FE FF FF
  // FF.
  for (int shift = 0; shift < 32; shift += 8) r.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
  return r + text + '\0' + spare + '\0';
}

TEST(TaskFileTest, WorkedExampleIsByteForByte) {
  const std::string path = "C:\\x\\QOMdata\\sound\\20180101120000a.mp3";
  ASSERT_EQ(path.size(), 38u);
  const TaskRows rows = {Row({"", "1", "8:0", "8:30", "0", path, "100"})};
  // Written out by hand, so an error in Record cannot hide here. Each record has 17 fixed bytes
  // and two zero bytes ending its texts: 7 x 19 = 133, plus 50 bytes of cell text, gives 183.
  const std::string expected =
      "\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s
      "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x31\x00\x00"s
      "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x38\x3A\x30\x00\x00"s
      "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x38\x3A\x33\x30\x00\x00"s
      "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x30\x00\x00"s
      "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00"s + path + "\x00\x00"s +
      "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x31\x30\x30\x00\x00"s;
  ASSERT_EQ(expected.size(), 183u);
  EXPECT_EQ(EncodeTaskFile(rows), expected);
  ExpectSameRows(DecodeTaskFile(expected), rows);
}

TEST(TaskFileTest, EmptyTableIsAnEmptyFileAndATaskOfEmptyCellsTakes133Bytes) {
  EXPECT_EQ(EncodeTaskFile({}), "");
  EXPECT_TRUE(DecodeTaskFile("").empty());
  EXPECT_EQ(EncodeTaskFile({TaskRow{}}).size(), 7u * 19u);
}

TEST(TaskFileTest, RowValueIsStoredInTheRowRecordOnly) {
  const std::string bytes = EncodeTaskFile({Row({"", "1", "", "", "", "", ""}, -2)});
  // The value lies 13 bytes into a record, after kind, image, state image and indent. The row
  // record's texts are empty, so the next record starts at 19.
  EXPECT_EQ(bytes.substr(13, 4), "\xFE\xFF\xFF\xFF");
  EXPECT_EQ(bytes.substr(19 + 13, 4), "\0\0\0\0"s);
}

TEST(TaskFileTest, RoundTripKeepsEveryTextWhole) {
  std::string longPath = "D:\\广播\\";
  while (longPath.size() < 300) longPath += "音乐文件";
  longPath += ".mp3";
  const TaskRows rows = {
      Row({"", "1", "8:0", "8:30", "0", "C:\\音乐\\起床铃.mp3", "100"}),
      Row({"", "", "", "", "", "", ""}, 7),
      Row({"", "12", "23:59", "0:0", "3", longPath, "1"}, -1),
      Row({"x", "07", "8:05", "9:00", "十", "\xA3\xB1", "50"}, 0x7FFFFFFF),
  };
  const std::string bytes = EncodeTaskFile(rows);
  ExpectSameRows(DecodeTaskFile(bytes), rows);
  EXPECT_NE(bytes.find(longPath + '\0'), std::string::npos) << "a text past 259 bytes is stored whole";
}

struct DamagedCase {
  const char* what;
  std::string bytes;
  TaskRows expected;
};

class DamagedTaskFileTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedTaskFileTest, LosesOnlyWhatIsDamaged) {
  ExpectSameRows(DecodeTaskFile(GetParam().bytes), GetParam().expected);
  // Cases that lose no text, such as the skipped spare text, still fail here because their row
  // lacks some of its seven records.
  EXPECT_FALSE(IsWholeTaskFile(GetParam().bytes)) << "a damaged file is told apart";
}

// Must describe the same task as kGoodRow. Its texts add 17 bytes to the 133, so it takes 150
// bytes.
const std::string kGoodTask = Record(0, "", 5) + Record(1, "1") + Record(1, "8:0") + Record(1, "8:30") +
                              Record(1, "0") + Record(1, "a.mp3") + Record(1, "100");
const TaskRow kGoodRow = Row({"", "1", "8:0", "8:30", "0", "a.mp3", "100"}, 5);

// The cuts count from the 17-byte fixed part: 10 stops inside it, 17 drops the text's end, 19
// after "x" lacks only the last zero byte, and 20 stops after "ext". A row whose kind 0 record is
// cut is dropped, while one with too few columns is kept with the rest empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTaskFileTest,
    testing::Values(
        DamagedCase{"fixed part cut short", kGoodTask + Record(0, "x").substr(0, 10), {kGoodRow}},
        DamagedCase{"text without its zero byte", kGoodTask + Record(0, "").substr(0, 17) + "abc", {kGoodRow}},
        DamagedCase{"spare text without its zero byte", kGoodTask + Record(0, "x").substr(0, 19), {kGoodRow}},
        DamagedCase{"column record cut short", kGoodTask + Record(1, "extra").substr(0, 20), {kGoodRow}},
        DamagedCase{"only column records", Record(1, "1") + Record(1, "2") + Record(1, "3"), {}},
        DamagedCase{"column records before the first row", Record(1, "lost") + kGoodTask, {kGoodRow}},
        DamagedCase{"kind 2 is a column record",
                    Record(0, "") + Record(2, "1") + Record(0x7F, "8:0") + Record('\xFF', "8:30"),
                    {Row({"", "1", "8:0", "8:30", "", "", ""})}},
        DamagedCase{"columns beyond the seventh ignored", kGoodTask + Record(1, "8th") + Record(1, "9th"),
                    {kGoodRow}},
        DamagedCase{"row with fewer columns", Record(0, "") + Record(1, "2") + kGoodTask,
                    {Row({"", "2", "", "", "", "", ""}), kGoodRow}},
        DamagedCase{"spare text is skipped", Record(0, "", 0, "spare") + Record(1, "1", 9, "more"),
                    {Row({"", "1", "", "", "", "", ""})}},
        DamagedCase{"row text of the enabled column kept", Record(0, "启用"), {Row({"启用", "", "", "", "", "", ""})}}));

TEST(TaskFileTest, EveryCutOfAFileGivesItsWholeRecords) {
  const TaskRows rows = {kGoodRow, Row({"", "2", "9:0", "9:5", "1", "b.mp3", "20"})};
  const std::string bytes = EncodeTaskFile(rows);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    // A copy of exactly the cut size, so the sanitizer sees a read past it.
    const std::string part = bytes.substr(0, cut);
    const TaskRows decoded = DecodeTaskFile(part);
    // Dividing by the first row's 150 bytes holds only while the second row is no longer. It takes
    // 148, so the uncut 298 bytes count as 1 whole row though 2 are decoded, which the upper bound
    // below allows.
    const size_t wholeRows = cut / kGoodTask.size();
    ASSERT_GE(decoded.size(), wholeRows) << cut;
    ASSERT_LE(decoded.size(), wholeRows + 1) << cut;
    for (size_t r = 0; r < wholeRows; ++r) ASSERT_EQ(decoded[r].cells, rows[r].cells) << cut;
  }
}

TEST(TaskFileTest, OnlyAWholeRunOfSevenRecordRowsIsWhole) {
  const std::string wholeRow = kGoodTask;
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  // The 133 zero bytes are as long as one empty task but read as seven kind 0 records, each a row
  // without columns.
  const Case cases[] = {
      {"empty file", "", true},
      {"one task", wholeRow, true},
      {"two tasks, one of them saved from an empty table row", wholeRow + EncodeTaskFile({TaskRow{}}), true},
      {"a kind other than 1 is a column record", Record(0, "") + Record(2, "1") + Record(1, "8:0") + Record(9, "8:30") +
                                                     Record(1, "0") + Record(1, "a.mp3") + Record(1, "100"),
       true},
      {"a spare text is skipped", Record(0, "", 0, "x") + wholeRow.substr(Record(0, "", 5).size()), true},
      {"fixed part cut short", wholeRow + Record(0, "x").substr(0, 10), false},
      {"text cut short", wholeRow.substr(0, wholeRow.size() - 5), false},
      {"spare text cut short", wholeRow.substr(0, wholeRow.size() - 1), false},
      {"a file cut between the records of a row", wholeRow + Record(0, "") + Record(1, "2"), false},
      {"a row with an eighth record", wholeRow + Record(1, "x"), false},
      {"a column record first", Record(1, "x") + wholeRow, false},
      {"text of another program", "[列表框单选]\r\n0=1\r\n", false},
      {"zero bytes only", std::string(133, '\0'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWholeTaskFile(c.bytes), c.whole) << c.what;
}

TEST(TaskFileTest, FailedSaveReturnsFalseAndKeepsTheOldFile) {
  MemoryFileSystem fs;
  fs.files["/d/qomin2.ebb"] = "old";
  fs.failReplace = true;
  EXPECT_FALSE(SaveTaskFile(fs, {kGoodRow}, "/d/qomin2.ebb"));
  EXPECT_EQ(fs.files.at("/d/qomin2.ebb"), "old");
}

TEST(TaskFileTest, MissingFileOrEmptyPathLoadsAnEmptyTable) {
  MemoryFileSystem fs;
  EXPECT_TRUE(LoadTaskFile(fs, "/d/none.ebb").empty());
  // With a good task stored under the empty name, an empty result shows that the path itself is
  // refused, not that the file is missing.
  fs.files[""] = kGoodTask;
  EXPECT_TRUE(LoadTaskFile(fs, "").empty());
}

class TaskFileOnDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the Xs, so this must be a writable array.
    char pattern[] = "/tmp/qom-task-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
  PosixFileSystem fs_;
};

TEST_F(TaskFileOnDiskTest, SavedTableLoadsBackAndReplacesTheOldOne) {
  const std::string path = folder_ + "/qomin2.ebb";
  ASSERT_TRUE(SaveTaskFile(fs_, {kGoodRow, kGoodRow}, path));
  // The shorter table must replace the longer one entirely; leftover bytes would load as a second
  // row.
  ASSERT_TRUE(SaveTaskFile(fs_, {kGoodRow}, path));
  ExpectSameRows(LoadTaskFile(fs_, path), {kGoodRow});
  ASSERT_TRUE(SaveTaskFile(fs_, {}, path));
  // A missing file also loads as an empty table, so the bytes are read directly; the "x" shows
  // that the read replaces old contents.
  std::string bytes = "x";
  EXPECT_TRUE(fs_.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "");
}

TEST_F(TaskFileOnDiskTest, SaveIntoAMissingFolderFails) {
  EXPECT_FALSE(SaveTaskFile(fs_, {kGoodRow}, folder_ + "/missing/qomin2.ebb"));
  EXPECT_TRUE(LoadTaskFile(fs_, folder_ + "/missing/qomin2.ebb").empty());
}

}  // namespace
}  // namespace qom
