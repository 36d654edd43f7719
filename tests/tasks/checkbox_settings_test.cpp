/*
 * Pins how the ticks of a window's check boxes and the power-off hour and minute are kept in an
 * INI file, and what is restored from it. Each test builds its own MemoryFileSystem, seeds or
 * inspects its files map as exact bytes, and counts rewrites through replacements. A save merges
 * its values into the text already there, so its result depends on reading that file first, while
 * a load only reports what the file says. Two parameterized suites hold the parsing rules, one for
 * a box's value and one for the two time numbers.
 */
#include "tasks/checkbox_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/gbk_literals.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using fakes::MemoryFileSystem;

const std::string kPath = "/d/qomin.ini";
const std::string kPowerOff = "选择框1定时关机";
const std::string kStartAtBoot = "选择框开机启动";

// With no file yet, the lines appear in the order of the list passed in, and both boxes cost one
// replacement rather than one each.
TEST(CheckBoxSettingsTest, SavesEveryBoxInControlOrderInOneReplacement) {
  MemoryFileSystem fs{"/d"};
  EXPECT_TRUE(SaveCheckBoxSettings(fs, kPath, {{kPowerOff, false}, {kStartAtBoot, true}}));
  EXPECT_EQ(fs.replacements, 1);
  EXPECT_EQ(fs.files.at(kPath), "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=真\r\n");
}

TEST(CheckBoxSettingsTest, LaterSavesChangeValuesInPlaceAndKeepOtherKeys) {
  MemoryFileSystem fs{"/d"};
  // 旧选择框 is not in the list being saved and sits between the two that are. It must keep both its
  // value and its place, so a save may not rebuild the section from its own list.
  fs.files[kPath] = "[选择框]\r\n选择框1定时关机=假\r\n旧选择框=真\r\n选择框开机启动=真\r\n";
  SaveCheckBoxSettings(fs, kPath, {{kPowerOff, true}, {kStartAtBoot, false}});
  EXPECT_EQ(fs.files.at(kPath), "[选择框]\r\n选择框1定时关机=真\r\n旧选择框=真\r\n选择框开机启动=假\r\n");
}

TEST(CheckBoxSettingsTest, NothingToWriteLeavesTheFileAlone) {
  MemoryFileSystem fs{"/d"};
  // An empty list counts as success: the answer is true although no file was created or replaced.
  EXPECT_TRUE(SaveCheckBoxSettings(fs, kPath, {}));
  EXPECT_EQ(fs.replacements, 0);
}

struct LoadCase {
  // A null pointer and a line without a value are separate cases, because a missing key and an
  // empty one must both end in LeaveAsIs.
  const char* line;  // the key's line in the section, or nullptr for none
  CheckBoxChange change;
};

class CheckBoxLoadTest : public testing::TestWithParam<LoadCase> {};

// The value is judged after blanks around it and a pair of quotes are taken off. Exactly 假 clears,
// an empty or absent value leaves the box alone, and other text ticks it. So "框=0" ticks, and so
// does "框=假假", which only begins with the clearing word.
TEST_P(CheckBoxLoadTest, OnlyJiaClearsAndOnlyEmptyLeaves) {
  MemoryFileSystem fs{"/d"};
  // The null check is needed because appending a null char pointer to a std::string is undefined
  // behaviour; the failure message below repeats it for the stream.
  fs.files[kPath] = std::string("[选择框]\r\n") + (GetParam().line ? GetParam().line : "") + "\r\n";
  EXPECT_EQ(LoadCheckBoxSettings(fs, kPath, {"框"}), std::vector<CheckBoxChange>{GetParam().change})
      << (GetParam().line ? GetParam().line : "(no key)");
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBoxLoadTest,
                         testing::Values(LoadCase{"框=假", CheckBoxChange::Clear},
                                         LoadCase{"框=真", CheckBoxChange::Tick},
                                         LoadCase{"框=0", CheckBoxChange::Tick},
                                         LoadCase{"框=1", CheckBoxChange::Tick},
                                         LoadCase{"框=假假", CheckBoxChange::Tick},
                                         LoadCase{"框 = 假 ", CheckBoxChange::Clear},
                                         LoadCase{"框=\"假\"", CheckBoxChange::Clear},
                                         LoadCase{"框=", CheckBoxChange::LeaveAsIs},
                                         LoadCase{"框", CheckBoxChange::LeaveAsIs},
                                         LoadCase{"其他=假", CheckBoxChange::LeaveAsIs},
                                         LoadCase{nullptr, CheckBoxChange::LeaveAsIs}));

TEST(CheckBoxSettingsTest, MissingFileLeavesEveryBoxAsDesigned) {
  MemoryFileSystem fs{"/d"};
  EXPECT_EQ(LoadCheckBoxSettings(fs, kPath, {kPowerOff, kStartAtBoot}),
            (std::vector<CheckBoxChange>{CheckBoxChange::LeaveAsIs, CheckBoxChange::LeaveAsIs}));
  // A load must not create the file it failed to find.
  EXPECT_TRUE(fs.files.empty());
}

TEST(CheckBoxSettingsTest, AFileThatCannotBeReadLeavesEveryBoxAsDesignedAndIsKept) {
  MemoryFileSystem fs{"/d"};
  fs.files[kPath] = "[选择框]\r\n选择框开机启动=真\r\n";
  // The bytes stay in the files map while reads of this path fail, which lets the last check on
  // them below show that the refused save changed nothing.
  fs.unreadable = {kPath};
  // Starts at a value that neither check below expects, so each passes only if the load really
  // wrote to it.
  FileRead read = FileRead::Read;
  EXPECT_EQ(LoadCheckBoxSettings(fs, kPath, {kPowerOff, kStartAtBoot}, &read),
            (std::vector<CheckBoxChange>{CheckBoxChange::LeaveAsIs, CheckBoxChange::LeaveAsIs}));
  EXPECT_EQ(read, FileRead::Unreadable);
  // A save that cannot read the old text has nothing to merge into; replacing the file would drop
  // the other keys, so it reports false instead.
  EXPECT_FALSE(SaveCheckBoxSettings(fs, kPath, {{kStartAtBoot, false}}));
  EXPECT_EQ(fs.files.at(kPath), "[选择框]\r\n选择框开机启动=真\r\n");
  // The same variable still holds Unreadable here, so this also shows that each load overwrites
  // the earlier answer.
  LoadCheckBoxSettings(fs, "/d/none.ini", {kPowerOff}, &read);
  EXPECT_EQ(read, FileRead::Missing);
}

TEST(CheckBoxSettingsTest, LoadAnswersPerNameInOrder) {
  MemoryFileSystem fs{"/d"};
  // The file lists the two boxes in the opposite order to the request. Answers follow the request,
  // and the unknown name "无" keeps its slot as LeaveAsIs, so a caller can match answers to boxes
  // by index.
  fs.files[kPath] = "[选择框]\r\n选择框开机启动=真\r\n选择框1定时关机=假\r\n";
  EXPECT_EQ(LoadCheckBoxSettings(fs, kPath, {kPowerOff, "无", kStartAtBoot}),
            (std::vector<CheckBoxChange>{CheckBoxChange::Clear, CheckBoxChange::LeaveAsIs, CheckBoxChange::Tick}));
}

// The power-off time goes into a section of its own after the boxes, in
// the same replacement; the boxes' section stays as it was.
TEST(CheckBoxSettingsTest, SavesThePowerOffTimeInItsOwnSectionInTheSameReplacement) {
  MemoryFileSystem fs{"/d"};
  EXPECT_TRUE(SaveCheckBoxSettings(fs, kPath, {{kPowerOff, true}, {kStartAtBoot, false}}, {17, 30}));
  EXPECT_EQ(fs.replacements, 1);
  EXPECT_EQ(fs.files.at(kPath),
            "[选择框]\r\n选择框1定时关机=真\r\n选择框开机启动=假\r\n[定时关机]\r\n时=17\r\n分=30\r\n");

  // The second save finds both sections present and changes them in place: 17 becomes 8 and 30
  // becomes 5, written without a leading zero.
  SaveCheckBoxSettings(fs, kPath, {{kPowerOff, false}, {kStartAtBoot, false}}, {8, 5});
  EXPECT_EQ(fs.replacements, 2);
  EXPECT_EQ(fs.files.at(kPath),
            "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=假\r\n[定时关机]\r\n时=8\r\n分=5\r\n");
}

// A u8 literal has its own character type in C++20 and does not convert to std::string. The bytes
// are copied unchanged, so these texts are UTF-8 whatever encoding ordinary literals have.
std::string Utf8Text(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

// Saved by Notepad as UTF-8 without a mark, with either section alone: read
// as UTF-8, and both sections are written into it in UTF-8.
TEST(CheckBoxSettingsTest, AFileSavedAsUtf8WithoutAMarkIsReadAndWrittenAsUtf8) {
  MemoryFileSystem fs{"/d"};
  fs.files[kPath] = Utf8Text(u8"[定时关机]\r\n时=7\r\n分=5\r\n");
  const PowerOffTime time = LoadPowerOffTime(fs, kPath);
  EXPECT_EQ(time.hour, 7);
  EXPECT_EQ(time.minute, 5);
  // The time just loaded is passed back, so its section must come out unchanged, with the missing
  // box section added after it.
  ASSERT_TRUE(SaveCheckBoxSettings(fs, kPath, {{kStartAtBoot, true}}, time));
  EXPECT_EQ(fs.files.at(kPath), Utf8Text(u8"[定时关机]\r\n时=7\r\n分=5\r\n[选择框]\r\n选择框开机启动=真\r\n"));

  fs.files[kPath] = Utf8Text(u8"[选择框]\r\n选择框开机启动=假\r\n");
  EXPECT_EQ(LoadCheckBoxSettings(fs, kPath, {kStartAtBoot}), std::vector<CheckBoxChange>{CheckBoxChange::Clear});
  ASSERT_TRUE(SaveCheckBoxSettings(fs, kPath, {{kStartAtBoot, true}}));
  EXPECT_EQ(fs.files.at(kPath), Utf8Text(u8"[选择框]\r\n选择框开机启动=真\r\n"));
}

TEST(CheckBoxSettingsTest, AnUnselectedHourOrMinuteIsNotWritten) {
  MemoryFileSystem fs{"/d"};
  // An empty hour drops only its own key. Minute 0 is a real selection and is written, so presence
  // has to be tested rather than the number's truth.
  SaveCheckBoxSettings(fs, kPath, {{kPowerOff, true}}, {std::nullopt, 0});
  EXPECT_EQ(fs.files.at(kPath), "[选择框]\r\n选择框1定时关机=真\r\n[定时关机]\r\n分=0\r\n");
}

struct TimeLoadCase {
  const char* section;  // the file's power-off section, or "" for none
  std::optional<int> hour;
  std::optional<int> minute;
};

class PowerOffTimeLoadTest : public testing::TestWithParam<TimeLoadCase> {};

// Hour and minute are judged separately, so one can be restored while the other stays empty.
// Accepted are plain digits with optional blanks around them, from 0 to 23 for the hour and 0 to
// 59 for the minute; "08" gives 8.
TEST_P(PowerOffTimeLoadTest, OnlyDecimalNumbersOfTheBoxesAreRestored) {
  const TimeLoadCase& c = GetParam();
  MemoryFileSystem fs{"/d"};
  // The box section always comes first, so an empty c.section still leaves a file that exists but
  // holds no time.
  fs.files[kPath] = std::string("[选择框]\r\n选择框1定时关机=真\r\n") + c.section;
  const PowerOffTime time = LoadPowerOffTime(fs, kPath);
  EXPECT_EQ(time.hour, c.hour) << c.section;
  EXPECT_EQ(time.minute, c.minute) << c.section;
}

// The refused values cover one past each limit, signs, trailing text, a blank between digits and a
// number too long for an int. In the last case the keys are well formed but stand under the boxes'
// section, where they do not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerOffTimeLoadTest,
    testing::Values(TimeLoadCase{"[定时关机]\r\n时=17\r\n分=30\r\n", 17, 30},
                    TimeLoadCase{"[定时关机]\r\n分=59\r\n时=23\r\n", 23, 59},
                    TimeLoadCase{"[定时关机]\r\n时 = 08 \r\n分=0\r\n", 8, 0},
                    TimeLoadCase{"", std::nullopt, std::nullopt},
                    TimeLoadCase{"[定时关机]\r\n时=\r\n分=5\r\n", std::nullopt, 5},
                    TimeLoadCase{"[定时关机]\r\n时=24\r\n分=60\r\n", std::nullopt, std::nullopt},
                    TimeLoadCase{"[定时关机]\r\n时=-1\r\n分=+5\r\n", std::nullopt, std::nullopt},
                    TimeLoadCase{"[定时关机]\r\n时=7点\r\n分=3 0\r\n", std::nullopt, std::nullopt},
                    TimeLoadCase{"[定时关机]\r\n时=99999999999999999999\r\n", std::nullopt, std::nullopt},
                    TimeLoadCase{"[选择框]\r\n时=17\r\n分=30\r\n", std::nullopt, std::nullopt}));

TEST(CheckBoxSettingsTest, AMissingFileHasNoPowerOffTime) {
  MemoryFileSystem fs{"/d"};
  const PowerOffTime time = LoadPowerOffTime(fs, kPath);
  // This tests whether the optional is empty, not whether the hour is 0; a stored 0 would fail
  // here.
  EXPECT_FALSE(time.hour);
  EXPECT_FALSE(time.minute);
}

}  // namespace
}  // namespace qom
