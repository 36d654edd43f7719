#include "commands/start_at_boot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// Keeps the task as a flag and records every call in order.
class FakeRegistration final : public StartupRegistration {
 public:
  explicit FakeRegistration(bool taskExists) : taskExists(taskExists) {}

  bool TaskExists() override {
    calls.push_back("exists?");
    return taskExists;
  }
  bool CreateTask(const std::string& xml) override {
    calls.push_back("create");
    createdXml = xml;
    taskExists = true;
    return true;
  }
  bool DeleteTask() override {
    calls.push_back("delete");
    taskExists = false;
    return true;
  }
  void DeleteLegacyRunValue() override { calls.push_back("delete legacy"); }

  bool taskExists;
  std::vector<std::string> calls;
  std::string createdXml;
};

constexpr char kExe[] = "C:\\Program Files\\定时 & 广播\\qom.exe";
constexpr char kRunDirectory[] = "C:\\Program Files\\定时 & 广播";

TEST(SyncStartAtBoot, FollowsTheBoxAndLeavesAnExistingTaskAlone) {
  using Calls = std::vector<std::string>;
  const struct {
    const char* what;
    bool boxTicked;
    bool taskExists;
    Calls expectedCalls;
    bool taskAfter;
  } cases[] = {
      {"clear box, task present", false, true, {"delete legacy", "delete"}, false},
      {"clear box, no task", false, false, {"delete legacy", "delete"}, false},
      {"ticked, no task", true, false, {"delete legacy", "exists?", "create"}, true},
      {"ticked, task present", true, true, {"delete legacy", "exists?"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRegistration registration(c.taskExists);
    SyncStartAtBoot(c.boxTicked, registration, kExe, kRunDirectory);
    EXPECT_EQ(registration.calls, c.expectedCalls);
    EXPECT_EQ(registration.taskExists, c.taskAfter);
  }
}

TEST(SyncStartAtBoot, CreatedTaskRunsTheExecutableInTheRunDirectory) {
  FakeRegistration registration(false);
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  const std::string& xml = registration.createdXml;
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
  EXPECT_EQ(std::count(registration.calls.begin(), registration.calls.end(), "create"), 1);
  SyncStartAtBoot(false, registration, kExe, kRunDirectory);
  EXPECT_FALSE(registration.taskExists);
  // Removed by another tool while the box stays ticked: the next start makes it again.
  SyncStartAtBoot(true, registration, kExe, kRunDirectory);
  EXPECT_TRUE(registration.taskExists);
  EXPECT_EQ(std::count(registration.calls.begin(), registration.calls.end(), "create"), 2);
}

TEST(SyncStartAtBoot, PathThatXmlCannotCarryRegistersNothing) {
  FakeRegistration registration(false);
  SyncStartAtBoot(true, registration, "C:\\a\x01\\qom.exe", "C:\\a\x01");
  EXPECT_EQ(registration.calls, (std::vector<std::string>{"delete legacy", "exists?"}));
  EXPECT_FALSE(registration.taskExists);
}

}  // namespace
}  // namespace qom
