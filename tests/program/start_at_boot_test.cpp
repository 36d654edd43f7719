/*
 * Checks how the start-at-boot box is carried over to a registered task, and which old Run values
 * count as naming this executable. `SyncStartAtBoot` works against a fake registration that keeps
 * the task as a flag, so repeated calls see the effect of earlier ones, and that journals its
 * calls, so their order can be compared. The XML handed over for a new task is kept and searched
 * for the command and working directory. `RunValueNamesExecutable` needs no fake and is tested
 * with tables of values and expected answers.
 */
#include "program/start_at_boot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "support/call_journal.h"

namespace qom {
namespace {

using fakes::Call;
using fakes::CallJournal;

// Keeps the task as a flag and records every call in order (the XML of a
// created task and the program whose old Run value goes are kept aside).
class FakeRegistration final : public StartupRegistration {
 public:
  explicit FakeRegistration(bool taskExists) : taskExists(taskExists) {}

  bool TaskExists() override {
    calls.Add(kExists);
    return taskExists;
  }
  bool CreateTask(const std::string& xml) override {
    calls.Add(kCreate);
    createdXml = xml;
    // Setting the flag lets the next `TaskExists` report the task, which the test of ticking twice
    // depends on.
    taskExists = true;
    return true;
  }
  bool DeleteTask() override {
    calls.Add(kDelete);
    taskExists = false;
    return true;
  }
  void DeleteLegacyRunValue(std::string_view exePath) override {
    calls.Add(kDeleteLegacy);
    // Copies the characters, so the text stays valid after the caller's view is gone.
    legacyValueOf = exePath;
  }

  inline static const std::string kExists = Call("TaskExists"), kCreate = Call("CreateTask"),
                                   kDelete = Call("DeleteTask"), kDeleteLegacy = Call("DeleteLegacyRunValue");

  bool taskExists;
  CallJournal calls;
  std::string createdXml;
  std::string legacyValueOf;
};

// The spaces and the `&` are there on purpose: the first make an unquoted Run value hard to split
// from its arguments, the second must be escaped in the task's XML.
constexpr char kExe[] = "C:\\Program Files\\定时 & 广播\\qom.exe";
constexpr char kRunDirectory[] = "C:\\Program Files\\定时 & 广播";

TEST(SyncStartAtBoot, FollowsTheBoxAndLeavesAnExistingTaskAlone) {
  using Calls = std::vector<std::string>;
  using F = FakeRegistration;
  // The old Run value goes first in every row, whatever the box says. A clear box deletes the task
  // without asking whether there is one; a ticked box asks first and creates only when there is
  // none.
  const struct {
    const char* what;
    bool boxTicked;
    bool taskExists;
    Calls expectedCalls;
    bool taskAfter;
  } cases[] = {
      {"clear box, task present", false, true, {F::kDeleteLegacy, F::kDelete}, false},
      {"clear box, no task", false, false, {F::kDeleteLegacy, F::kDelete}, false},
      {"ticked, no task", true, false, {F::kDeleteLegacy, F::kExists, F::kCreate}, true},
      {"ticked, task present", true, true, {F::kDeleteLegacy, F::kExists}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRegistration registration(c.taskExists);
    SyncStartAtBoot(c.boxTicked, registration, kExe, kRunDirectory);
    EXPECT_EQ(registration.calls.Entries(), c.expectedCalls);
    EXPECT_EQ(registration.taskExists, c.taskAfter);
    EXPECT_EQ(registration.legacyValueOf, kExe) << "only this copy's old value may go";
  }
}

TEST(SyncStartAtBoot, CreatedTaskRunsTheExecutableInTheRunDirectory) {
  FakeRegistration registration(false);
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  const std::string& xml = registration.createdXml;
  // A bare `&` would make the XML malformed, so the path must appear with `&amp;`.
  EXPECT_NE(xml.find("<Command>C:\\Program Files\\定时 &amp; 广播\\qom.exe</Command>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<WorkingDirectory>C:\\Program Files\\定时 &amp; 广播</WorkingDirectory>"),
            std::string::npos)
      << xml;
}

TEST(SyncStartAtBoot, TickingTwiceCreatesOnceAndClearingRemoves) {
  FakeRegistration registration(false);
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  // The second call finds the flag set by the first and creates nothing.
  EXPECT_EQ(registration.calls.Count(FakeRegistration::kCreate), 1);
  SyncStartAtBoot(false, registration, kExe, kRunDirectory);
  EXPECT_FALSE(registration.taskExists);
  // Removed by another tool while the box stays ticked: the next start makes it again.
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  EXPECT_TRUE(registration.taskExists);
  // Counted over the whole test: one creation from the first tick and one after the removal.
  EXPECT_EQ(registration.calls.Count(FakeRegistration::kCreate), 2);
}

TEST(SyncStartAtBoot, PathThatXmlCannotCarryRegistersNothing) {
  FakeRegistration registration(false);
  // XML 1.0 allows the character 0x01 neither as it is nor as a reference. The existence question
  // is still asked, but no creation follows. In the literal, the backslash after `\x01` ends the
  // hex escape, which would otherwise take in further hex digits.
  SyncStartAtBoot(true, registration, "C:\\a\x01\\qom.exe", "C:\\a\x01");
  EXPECT_EQ(registration.calls.Entries(),
            (std::vector<std::string>{FakeRegistration::kDeleteLegacy, FakeRegistration::kExists}));
  EXPECT_FALSE(registration.taskExists);
}

TEST(RunValueNamesExecutable, MatchesThisExecutableOnlyWhateverTheQuotesArgumentsAndCase) {
  // An unquoted value cannot be cut at its first space, since the path contains spaces itself.
  // What follows the path decides: the end or a blank is accepted, while `.bak` or `2 /boot` makes
  // it another file. A quoted path needs its closing quote, and a character directly after that
  // quote is refused.
  const struct {
    const char* value;
    bool namesIt;
  } cases[] = {
      {"C:\\Program Files\\定时 & 广播\\qom.exe", true},
      {"\"C:\\Program Files\\定时 & 广播\\qom.exe\"", true},
      {"\"C:\\Program Files\\定时 & 广播\\qom.exe\" /boot", true},
      {"\"C:\\Program Files\\定时 & 广播\\qom.exe\"\t/boot", true},
      {"C:\\Program Files\\定时 & 广播\\qom.exe /boot", true},
      {"  c:\\program files\\定时 & 广播\\QOM.EXE  ", true},
      {"\"C:\\PROGRAM FILES\\定时 & 广播\\Qom.Exe\"", true},
      // another copy of the program, or something else altogether
      {"D:\\广播\\qom.exe", false},
      {"\"D:\\广播\\qom.exe\" /boot", false},
      {"C:\\Program Files\\定时 & 广播\\qom.exe.bak", false},
      {"C:\\Program Files\\定时 & 广播\\qom.exe2 /boot", false},
      {"C:\\Program Files\\定时 & 广播\\qom", false},
      {"C:\\Program Files\\定时 & 广播", false},
      {"\"C:\\Program Files\\定时 & 广播\\qom.exe", false},
      {"\"C:\\Program Files\\定时 & 广播\\qom.exe\"x", false},
      {"\"\" C:\\Program Files\\定时 & 广播\\qom.exe", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RunValueNamesExecutable(c.value, kExe), c.namesIt);
  }
}

TEST(RunValueNamesExecutable, FoldsLettersButNeverTheTrailBytesOfOtherCharacters) {
  // Lowering byte by byte would turn the trail byte 0x41 into 0x61, and `\x81\x41` would wrongly
  // equal `\x81\x61`. The row after it, with identical bytes on both sides, shows that such
  // characters do match themselves.
  const struct {
    const char* value;
    const char* exe;
    bool namesIt;
  } cases[] = {
      // two-byte letters in either case name the same file
      {"C:\\ＡＢＣ\\qom.exe", "C:\\ａｂｃ\\qom.exe", true},
      {"C:\\ΑΩ\\qom.exe", "C:\\αω\\qom.exe", true},
      {"C:\\АЯ\\qom.exe", "C:\\ая\\qom.exe", true},
      {"C:\\Ⅰ\\qom.exe", "C:\\ⅰ\\qom.exe", true},
      // two different characters whose trail bytes are the codes of "a" and "A"
      {"C:\\\x81\x61\\qom.exe", "C:\\\x81\x41\\qom.exe", false},
      {"C:\\\x81\x61\\qom.exe", "C:\\\x81\x61\\qom.exe", true},
      // an empty path names nothing
      {"qom.exe", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RunValueNamesExecutable(c.value, c.exe), c.namesIt);
  }
}

}  // namespace
}  // namespace qom
