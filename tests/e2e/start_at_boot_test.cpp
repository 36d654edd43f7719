// Start at boot, as a user finds it: ticking the box on the Settings tab
// registers the logon task that the Task Scheduler shows, the choice is
// kept over a restart, and clearing the box removes the task.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

#include <gtest/gtest.h>

#include "app/task_scheduler_ids_win.h"
#include "common/com_ptr_win.h"
#include "common/gbk_literals.h"
#include "support/data_files.h"
#include "support/qom_user.h"

namespace qom::e2e {
namespace {

// What the Task Scheduler lists in its root folder under the name ZIB.
bool LogonTaskListed() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return false;
  bool listed = false;
  {
    ComPtr<ITaskService> service;
    ComPtr<ITaskFolder> root;
    VARIANT empty;
    VariantInit(&empty);
    BSTR rootName = SysAllocString(L"\\");
    BSTR taskName = SysAllocString(L"ZIB");
    if (SUCCEEDED(CoCreateInstance(kTaskSchedulerClassId, nullptr, CLSCTX_INPROC_SERVER, kTaskServiceInterfaceId,
                                   service.PutVoid())) &&
        SUCCEEDED(service->Connect(empty, empty, empty, empty)) &&
        SUCCEEDED(service->GetFolder(rootName, root.Put()))) {
      ComPtr<IRegisteredTask> task;
      listed = SUCCEEDED(root->GetTask(taskName, task.Put()));
    }
    SysFreeString(taskName);
    SysFreeString(rootName);
  }
  CoUninitialize();
  return listed;
}

// The boxes, then the power-off time, which stays at 0:00 here.
std::vector<uint8_t> CheckBoxFile(const char* startAtBoot) {
  // The copy starts with the time sync's box cleared; the others follow it.
  std::vector<uint8_t> bytes = IniFileBytes("选择框", {{"选择框自动校准时间", "假"}, {"选择框1定时关机", "假"}, {"选择框开机启动", startAtBoot}, {"选择框睡眠唤醒", "假"}, {"选择框仅工作日", "假"},
                                             {"选择框广播时取消静音", "真"}, {"选择框同时校准电脑时间", "假"}});
  const std::vector<uint8_t> time = IniFileBytes("定时关机", {{"时", "0"}, {"分", "0"}});
  bytes.insert(bytes.end(), time.begin(), time.end());
  return bytes;
}

TEST(StartAtBoot, TheTickedBoxRegistersTheLogonTaskAndIsKeptOverARestart) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  {
    QomUser user(folder);
    ASSERT_TRUE(user.Start());
    EXPECT_FALSE(LogonTaskListed()) << "a start with the box clear leaves no logon task";
    user.ClickTab(kSettingsTab);
    ASSERT_TRUE(user.Visible(ControlId::StartAtBootCheckBox));
    EXPECT_FALSE(user.Checked(ControlId::StartAtBootCheckBox));
    user.Click(ControlId::StartAtBootCheckBox);
    EXPECT_TRUE(user.Checked(ControlId::StartAtBootCheckBox));
    EXPECT_TRUE(LogonTaskListed()) << "ticking the box registered nothing";
    EXPECT_EQ(FileBytes(user.DataFile("qomin.ini")), CheckBoxFile("真")) << "the tick is not on disk at once";
    ASSERT_TRUE(user.CloseWithEsc());
    EXPECT_EQ(FileBytes(user.DataFile("qomin.ini")), CheckBoxFile("真"));
  }
  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  EXPECT_TRUE(user.Checked(ControlId::StartAtBootCheckBox));
  EXPECT_TRUE(LogonTaskListed());

  user.ClickTab(kSettingsTab);
  user.Click(ControlId::StartAtBootCheckBox);
  EXPECT_FALSE(user.Checked(ControlId::StartAtBootCheckBox));
  EXPECT_FALSE(LogonTaskListed()) << "clearing the box left the logon task";
  EXPECT_EQ(FileBytes(user.DataFile("qomin.ini")), CheckBoxFile("假")) << "the clear box is not on disk at once";
  ASSERT_TRUE(user.CloseWithEsc());
  EXPECT_EQ(FileBytes(user.DataFile("qomin.ini")), CheckBoxFile("假"));
}

}  // namespace
}  // namespace qom::e2e
