// Start at boot against the Task Scheduler and registry of the machine the
// test runs on. Wine keeps a registered task's settings but drops its
// trigger, principal and action, so those are checked by the native tests
// of the task definition; here: creation, existence, deletion, and that an
// existing task keeps its own settings.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

#include <gtest/gtest.h>

#include <string>

#include "app/startup_registration_win.h"
#include "app/task_scheduler_ids_win.h"
#include "common/com_ptr_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "program/start_at_boot.h"
#include "program/startup_task_xml.h"

namespace qom {
namespace {

// Checks SyncStartAtBoot through a real TaskSchedulerRegistration, then inspects the result by
// separate COM and registry calls, so an error in the registration class cannot hide itself. The
// fixture brings up COM and removes the ZIB task before each test, then clears the task and the
// Run values afterwards. Tests put the machine into a state with the direct helpers, call Sync
// with the box ticked or clear, and read the stored XML or the Run key back. They write to
// HKEY_LOCAL_MACHINE and the root task folder, so they need the rights for both and must not run
// side by side.
constexpr char kExe[] = "C:\\Program Files\\定时 & 广播\\qom.exe";
// The ampersand in the folder name has to be escaped in the task's XML, so a registration that
// succeeds with this path also exercises that escaping.
constexpr char kRunDirectory[] = "C:\\Program Files\\定时 & 广播";
constexpr wchar_t kRunKey[] = L"software\\microsoft\\windows\\CurrentVersion\\Run";

// The test's own way to the task store, apart from the code under test.
ComPtr<ITaskFolder> RootFolder() {
  // COM must already be initialised on this thread, which SetUp does. If any step fails the
  // returned pointer is null, and callers test it before use.
  ComPtr<ITaskService> service;
  ComPtr<ITaskFolder> folder;
  VARIANT empty;
  VariantInit(&empty);
  BSTR root = SysAllocString(L"\\");
  if (SUCCEEDED(CoCreateInstance(kTaskSchedulerClassId, nullptr, CLSCTX_INPROC_SERVER,
                                 kTaskServiceInterfaceId, service.PutVoid())) &&
      SUCCEEDED(service->Connect(empty, empty, empty, empty))) {
    service->GetFolder(root, folder.Put());
  }
  SysFreeString(root);
  return folder;
}

// The stored definition of the task as GBK text, empty when there is none.
std::string StoredTaskXml() {
  ComPtr<ITaskFolder> folder = RootFolder();
  if (!folder) return {};
  BSTR name = SysAllocString(L"ZIB");
  ComPtr<IRegisteredTask> task;
  const HRESULT found = folder->GetTask(name, task.Put());
  SysFreeString(name);
  if (FAILED(found)) return {};
  BSTR xml = nullptr;
  // A task that exists but yields no XML gives a non-empty marker, because TaskPresent takes an
  // empty string to mean that no task is there.
  if (FAILED(task->get_Xml(&xml)) || !xml) return "<no xml>";
  std::string text = NarrowToGbk(std::wstring_view(xml, SysStringLen(xml)));
  SysFreeString(xml);
  return text;
}

bool TaskPresent() { return !StoredTaskXml().empty(); }

void RemoveTaskDirectly() {
  ComPtr<ITaskFolder> folder = RootFolder();
  ASSERT_TRUE(folder);
  BSTR name = SysAllocString(L"ZIB");
  // The result is ignored because the task is often absent here; SetUp checks afterwards that it
  // is gone.
  folder->DeleteTask(name, 0);
  SysFreeString(name);
}

void RegisterTaskDirectly(const std::string& xml) {
  ComPtr<ITaskFolder> folder = RootFolder();
  ASSERT_TRUE(folder);
  const std::wstring wide = WidenGbk(xml);
  BSTR name = SysAllocString(L"ZIB");
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  VARIANT empty;
  VariantInit(&empty);
  ComPtr<IRegisteredTask> task;
  // Creates the task or overwrites one of the same name, so the caller's definition is what ends
  // up stored.
  const HRESULT result = folder->RegisterTask(name, text, TASK_CREATE_OR_UPDATE, empty, empty,
                                              TASK_LOGON_GROUP, empty, task.Put());
  // Both strings are freed before the assertion, which returns from the function when it fails.
  SysFreeString(text);
  SysFreeString(name);
  ASSERT_TRUE(SUCCEEDED(result)) << std::hex << result;
}

void SetRunValue(REGSAM view, const wchar_t* name, const std::wstring& data = L"C:\\old\\qom.exe",
                 DWORD type = REG_SZ) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE | view,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminating null: the default data has 14 characters, so
  // (14 + 1) * 2 = 30 bytes are written.
  const LONG result = RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  ASSERT_EQ(result, ERROR_SUCCESS);
}

bool RunValuePresent(REGSAM view, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
    return false;
  }
  // With null type, data and size pointers the query only tells whether the value exists.
  const bool present = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return present;
}

void RemoveRunValue(REGSAM view, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

class StartAtBootOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    // This comes first because the task helpers below create COM objects. A fatal failure in SetUp
    // makes GoogleTest skip the test body but still run TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    RemoveTaskDirectly();
    ASSERT_FALSE(TaskPresent());
  }
  void TearDown() override {
    // Has to precede CoUninitialize, since deleting the task goes through COM.
    RemoveTaskDirectly();
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      RemoveRunValue(view, L"ZIB");
      RemoveRunValue(view, L"qom test neighbour");
    }
    CoUninitialize();
  }

  void Sync(bool boxTicked) { SyncStartAtBoot(boxTicked, _registration, kExe, kRunDirectory); }

  // Constructed before SetUp initialises COM and destroyed after TearDown has ended it, so it must
  // not need COM in its constructor or destructor.
  TaskSchedulerRegistration _registration;
};

TEST_F(StartAtBootOnWindows, TickingCreatesTheTaskWithItsSettings) {
  Sync(true);
  const std::string stored = StoredTaskXml();
  ASSERT_FALSE(stored.empty());
  // Wine keeps the settings of the definition, so these show it was read.
  EXPECT_NE(stored.find("<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"), std::string::npos) << stored;
  // Task Scheduler's default for both battery settings is true, so false can only come from the
  // definition.
  EXPECT_NE(stored.find("<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"),
            std::string::npos);
  EXPECT_NE(stored.find("<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"), std::string::npos);
  EXPECT_TRUE(_registration.TaskExists());
}

TEST_F(StartAtBootOnWindows, ClearingDeletesTheTask) {
  Sync(true);
  ASSERT_TRUE(TaskPresent());
  Sync(false);
  EXPECT_FALSE(TaskPresent());
  EXPECT_FALSE(_registration.TaskExists());
  // Clearing again, with nothing registered, is harmless.
  Sync(false);
  EXPECT_FALSE(TaskPresent());
}

TEST_F(StartAtBootOnWindows, StartUpRecreatesATaskRemovedByAnotherTool) {
  Sync(true);
  // Deletes behind the registration's back; the second Sync(true) must look at the store rather
  // than rely on having created the task before.
  RemoveTaskDirectly();
  ASSERT_FALSE(TaskPresent());
  Sync(true);
  EXPECT_TRUE(TaskPresent());
}

TEST_F(StartAtBootOnWindows, ExistingTaskIsLeftAsItIs) {
  // Another copy's task, told apart by a time limit ours never has.
  std::string other = StartupTaskXml("D:\\other\\qom.exe", "D:\\other");
  const std::string ours = "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>";
  // If the generated XML no longer held this exact element, find would return npos and replace
  // would throw, failing the test instead of registering an unmarked task.
  other.replace(other.find(ours), ours.size(), "<ExecutionTimeLimit>PT2H</ExecutionTimeLimit>");
  RegisterTaskDirectly(other);
  ASSERT_NE(StoredTaskXml().find("PT2H"), std::string::npos);

  Sync(true);
  const std::string stored = StoredTaskXml();
  EXPECT_NE(stored.find("<ExecutionTimeLimit>PT2H</ExecutionTimeLimit>"), std::string::npos) << stored;
}

TEST_F(StartAtBootOnWindows, LegacyRunValueOfThisCopyIsRemovedFromBothRegistryViews) {
  const std::wstring exe = WidenGbk(kExe);
  // Bare path, quoted path with an argument, and a quoted path with leading spaces and different
  // letter case. "C:\Program Files" is 16 characters long, so substr(16) starts at the backslash
  // after it.
  const std::wstring forms[] = {exe, L"\"" + exe + L"\" /boot", L"  \"C:\\PROGRAM FILES" + exe.substr(16) + L"\""};
  // The old value must go whether the box is ticked or clear, so the three forms run under both
  // states, six passes in all, each setting the values afresh.
  for (const bool boxTicked : {true, false}) {
    for (const std::wstring& form : forms) {
      SCOPED_TRACE(std::string(boxTicked ? "box ticked, " : "box clear, ") + NarrowToGbk(form));
      for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        SetRunValue(view, L"ZIB", form);
        // Same data under another name, so a clean-up that matched on the path alone would be
        // caught.
        SetRunValue(view, L"qom test neighbour", form);
        ASSERT_TRUE(RunValuePresent(view, L"ZIB"));
      }
      Sync(boxTicked);
      for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        EXPECT_FALSE(RunValuePresent(view, L"ZIB"));
        EXPECT_TRUE(RunValuePresent(view, L"qom test neighbour")) << "other programs' entries stay";
      }
    }
  }
}

TEST_F(StartAtBootOnWindows, LegacyRunValueOfAnotherCopyStays) {
  // Same file name in other folders, then a path that merely begins like ours: where
  // %ProgramFiles% is C:\Program Files, the third expands to kExe followed by ".old", so a prefix
  // match is not enough.
  const struct {
    const wchar_t* data;
    DWORD type;
  } values[] = {
      {L"C:\\old\\qom.exe", REG_SZ},
      {L"\"D:\\广播\\qom.exe\" /boot", REG_SZ},
      {L"%ProgramFiles%\\定时 & 广播\\qom.exe.old", REG_EXPAND_SZ},
  };
  for (const auto& value : values) {
    SCOPED_TRACE(NarrowToGbk(value.data));
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) SetRunValue(view, L"ZIB", value.data, value.type);
    Sync(true);
    Sync(false);
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      EXPECT_TRUE(RunValuePresent(view, L"ZIB")) << "another copy's value is that copy's";
    }
  }
}

TEST_F(StartAtBootOnWindows, LegacyRunValueWithEnvironmentReferencesIsExpandedFirst) {
  wchar_t programFiles[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH), 0u);
  // Built from this process's own ProgramFiles, which can differ from the folder in kExe, for
  // example in a 32-bit process on 64-bit Windows.
  const std::string exe = NarrowToGbk(std::wstring(programFiles) + L"\\定时 & 广播\\qom.exe");
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    SetRunValue(view, L"ZIB", L"\"%ProgramFiles%\\定时 & 广播\\qom.exe\"", REG_EXPAND_SZ);
  }
  // Called directly because Sync always passes kExe.
  SyncStartAtBoot(false, _registration, exe, kRunDirectory);
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) EXPECT_FALSE(RunValuePresent(view, L"ZIB"));
}

TEST_F(StartAtBootOnWindows, RegistrationReportsFailuresAndMissingTasks) {
  // The Task element is never closed, so the XML is malformed; creation must report false and
  // leave nothing registered.
  EXPECT_FALSE(_registration.CreateTask("<Task>not a definition"));
  EXPECT_FALSE(TaskPresent());
  EXPECT_TRUE(_registration.DeleteTask()) << "nothing registered counts as deleted";
  // The same object must still be able to register a valid definition after the refused one.
  EXPECT_TRUE(_registration.CreateTask(StartupTaskXml(kExe, kRunDirectory)));
  EXPECT_TRUE(TaskPresent());
}

}  // namespace
}  // namespace qom
