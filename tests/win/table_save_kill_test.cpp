// The table's three files saved as one unit on the real disk, with the
// saving process killed at each step of the save (in the middle of a new
// file's bytes, before a move, before the record goes): after the next
// start's completion the disk holds the old table or the new one, never a
// mix. The saving process is this executable started again, which saves
// and kills itself at the step it is told.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/window_test_support.h"
#include "tasks/enabled_flags.h"
#include "tasks/table_save.h"
#include "tasks/task_days.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

constexpr wchar_t kFolderVariable[] = L"QOM_SAVE_KILL_FOLDER";
constexpr wchar_t kStepVariable[] = L"QOM_SAVE_KILL_AT";
constexpr UINT kKilledCode = 9;

TaskRow Row(const char* id, int32_t flag, TaskDays days) {
  TaskRow row;
  row.cells = {"", id, "8:0", "8:5", "0", std::string("C:\\QOMdata\\sound\\") + id + ".mp3", "100"};
  row.stateImage = StateImageForFlag(flag);
  row.days = days;
  return row;
}

// Task 1 deleted: every row below it moves up, with its tick and its days.
// Enough rows that each file takes many writes.
TaskRows Before() {
  TaskRows rows;
  for (int i = 1; i <= 400; ++i) {
    const TaskDays days = i % 3 == 0 ? TaskDays{0x60, true, std::nullopt}
                          : i % 3 == 1 ? TaskDays{0x1F, false, Season{5, 1, 9, 30}}
                                       : kTaskDaysOfOldRows;
    rows.push_back(Row(std::to_string(i).c_str(), i % 2, days));
  }
  return rows;
}

TaskRows After() {
  TaskRows rows = Before();
  rows.erase(rows.begin());
  return rows;
}

// FileSystemWin whose changing steps are counted; at the step numbered
// killAt the process ends at once, as a kill ends it: a new file or a
// replacement's temporary file with half of its bytes, no close, no flush.
class KillingFileSystem : public FileSystemWin {
 public:
  explicit KillingFileSystem(int killAt) : _killAt(killAt) {}

  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    if (Step()) WriteHalfAndDie(path + kSavingSuffix, bytes);
    return FileSystemWin::ReplaceFileAtomically(path, bytes);
  }
  bool WriteNewFile(const std::string& path, std::string_view bytes) override {
    if (Step()) WriteHalfAndDie(path, bytes);
    return FileSystemWin::WriteNewFile(path, bytes);
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    if (Step()) Die();
    return FileSystemWin::MoveReplacing(from, to);
  }
  bool RemoveFile(const std::string& path) override {
    if (Step()) Die();
    return FileSystemWin::RemoveFile(path);
  }
  int steps = 0;

 private:
  bool Step() { return ++steps == _killAt; }
  [[noreturn]] static void Die() {
    TerminateProcess(GetCurrentProcess(), kKilledCode);
    std::abort();
  }
  [[noreturn]] static void WriteHalfAndDie(const std::string& path, std::string_view bytes) {
    HANDLE file = CreateFileW(WidenGbk(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size() / 2), &written, nullptr);
    Die();
  }
  int _killAt;
};

std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD size = GetEnvironmentVariableW(name, value, MAX_PATH);
  return size > 0 && size < MAX_PATH ? std::wstring(value, size) : std::wstring();
}

// The saving process: this executable started with the two variables set
// saves and ends before any test runs.
const bool kSaverRan = [] {
  const std::wstring folder = Variable(kFolderVariable);
  if (folder.empty()) return false;
  KillingFileSystem files(_wtoi(Variable(kStepVariable).c_str()));
  const bool saved = SaveTableFiles(files, DataPaths::For(NarrowToGbk(folder)), After(), {}).empty();
  ExitProcess(saved ? 0 : 1);
}();

TaskRows LoadTable(FileSystem& files, const DataPaths& paths) {
  FinishInterruptedTableSave(files, paths);
  std::string bytes;
  TaskRows rows = files.ReadWholeFile(paths.taskFile, bytes) ? DecodeTaskFile(bytes) : TaskRows{};
  LoadEnabledFlags(files, paths.flagFile, rows);
  const TaskDaysList days = LoadTaskDays(files, paths.taskDaysFile, rows.size());
  for (size_t r = 0; r < rows.size(); ++r) rows[r].days = days[r];
  return rows;
}

bool SameTable(const TaskRows& a, const TaskRows& b) {
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].cells != b[r].cells || a[r].EnabledFlag() != b[r].EnabledFlag() || !(a[r].days == b[r].days)) return false;
  }
  return true;
}

// Runs the saving process against the folder, killed at the step; its exit code.
DWORD SaveInAnotherProcess(const std::wstring& run, int killAt) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  SetEnvironmentVariableW(kFolderVariable, run.c_str());
  SetEnvironmentVariableW(kStepVariable, std::to_wstring(killAt).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(exe) + L"\"";
  const BOOL started =
      CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  SetEnvironmentVariableW(kStepVariable, nullptr);
  if (!started) return 1000;
  DWORD code = 1001;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

TEST(TableSaveKillTest, AKillAtEveryStepOfASaveLeavesTheOldTableOrTheNewOne) {
  ASSERT_FALSE(kSaverRan);
  const TaskRows before = Before();
  const TaskRows after = After();
  // How many steps a whole save takes, and which one puts the record in place.
  int steps = 0;
  {
    test::TempFolder scratch;
    const DataPaths paths = DataPaths::For(NarrowToGbk(scratch.Path()));
    ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
    FileSystemWin plain;
    ASSERT_TRUE(SaveTableFiles(plain, paths, before, {}).empty());
    KillingFileSystem counting(0);
    ASSERT_TRUE(SaveTableFiles(counting, paths, after, {}).empty());
    steps = counting.steps;
  }
  // The record removed, three new files, the record, three moves, the record removed.
  ASSERT_EQ(steps, 9);
  const int recordStep = 5;
  for (int k = 1; k <= steps + 1; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k));
    test::TempFolder folder;
    const DataPaths paths = DataPaths::For(NarrowToGbk(folder.Path()));
    ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
    FileSystemWin files;
    ASSERT_TRUE(SaveTableFiles(files, paths, before, {}).empty());

    EXPECT_EQ(SaveInAnotherProcess(folder.Path(), k), k <= steps ? kKilledCode : 0u);
    const TaskRows loaded = LoadTable(files, paths);
    EXPECT_TRUE(SameTable(loaded, k > recordStep ? after : before)) << loaded.size() << " rows";
    EXPECT_FALSE(PathExists(paths.saveRecordFile));
    for (const std::string& file : {paths.taskFile, paths.flagFile, paths.taskDaysFile}) {
      EXPECT_FALSE(PathExists(file + ".new")) << file;
    }
  }
}

}  // namespace
}  // namespace qom
