/*
 * Checks how SyncStartAtBoot brings the registered startup task in line with the tick box. Each
 * test hands it a FakeRegistration, which remembers whether a task exists and journals the calls,
 * then compares the journal, the flag or the XML with what is expected. The flag carries over
 * between calls on the same object, so a test can play several program starts in a row.
 */
#include "commands/start_at_boot.h"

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
// created task is kept aside, in createdXml).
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
    // Changes the state that TaskExists reports, so a later sync on the same object finds the
    // task.
    taskExists = true;
    return true;
  }
  bool DeleteTask() override {
    calls.Add(kDelete);
    taskExists = false;
    // Succeeds even when there was no task to delete.
    return true;
  }
  void DeleteLegacyRunValue() override { calls.Add(kDeleteLegacy); }

  // The methods record these same strings, so expected lists built from them match the journal
  // exactly.
  inline static const std::string kExists = Call("TaskExists"), kCreate = Call("CreateTask"),
                                   kDelete = Call("DeleteTask"), kDeleteLegacy = Call("DeleteLegacyRunValue");

  bool taskExists;
  CallJournal calls;
  std::string createdXml;
};

// The blank, the "&" and the Chinese characters are deliberate: they show whether the path
// survives being put into XML.
constexpr char kExe[] = "C:\\Program Files\\定时 & 广播\\qom.exe";
constexpr char kRunDirectory[] = "C:\\Program Files\\定时 & 广播";

TEST(SyncStartAtBoot, FollowsTheBoxAndLeavesAnExistingTaskAlone) {
  using Calls = std::vector<std::string>;
  using F = FakeRegistration;
  // In all four rows the legacy value is deleted first. A clear box then deletes the task without
  // asking whether it exists, while a ticked box asks first and creates only when the answer is
  // no.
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
    // Compares the whole list, so an extra call or a changed order fails as well.
    EXPECT_EQ(registration.calls.Entries(), c.expectedCalls);
    EXPECT_EQ(registration.taskExists, c.taskAfter);
  }
}

TEST(SyncStartAtBoot, CreatedTaskRunsTheExecutableInTheRunDirectory) {
  FakeRegistration registration(false);
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  const std::string& xml = registration.createdXml;
  // Only the "&" is expected to change, to "&amp;"; blanks and Chinese characters must come
  // through as they are.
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
  // The second sync finds the task made by the first, so the count stays at 1.
  EXPECT_EQ(registration.calls.Count(FakeRegistration::kCreate), 1);
  SyncStartAtBoot(false, registration, kExe, kRunDirectory);
  EXPECT_FALSE(registration.taskExists);
  // Removed by another tool while the box stays ticked: the next start makes it again.
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  EXPECT_TRUE(registration.taskExists);
  // The count runs over the object's whole life: one creation from the first sync and one from the
  // last.
  EXPECT_EQ(registration.calls.Count(FakeRegistration::kCreate), 2);
}

TEST(SyncStartAtBoot, PathThatXmlCannotCarryRegistersNothing) {
  FakeRegistration registration(false);
  // XML 1.0 has no way to write the control character 1, not even as an escape, so no valid task
  // text can hold this path.
  SyncStartAtBoot(true, registration, "C:\\a\x01\\qom.exe", "C:\\a\x01");
  // The journal ends at the existence check: CreateTask is never reached, yet the legacy value has
  // already been deleted.
  EXPECT_EQ(registration.calls.Entries(),
            (std::vector<std::string>{FakeRegistration::kDeleteLegacy, FakeRegistration::kExists}));
  EXPECT_FALSE(registration.taskExists);
}

}  // namespace
}  // namespace qom
