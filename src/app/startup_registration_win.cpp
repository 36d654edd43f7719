#include "app/startup_registration_win.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

#include "app/task_scheduler_ids_win.h"
#include "common/com_ptr_win.h"
#include "common/gbk_win.h"
#include "common/unique_handle_win.h"

namespace qom {
namespace {

constexpr wchar_t kRunKeyPath[] = L"software\\microsoft\\windows\\CurrentVersion\\Run";

Bstr MakeBstr(const std::wstring& text) {
  return Bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

Bstr TaskName() { return MakeBstr(WidenGbk(kStartupTaskName)); }

// The root task folder of the local machine, or nothing when the service
// cannot be reached.
ComPtr<ITaskFolder> OpenRootFolder() {
  ComPtr<ITaskService> service;
  if (FAILED(CoCreateInstance(kTaskSchedulerClassId, nullptr, CLSCTX_INPROC_SERVER,
                              kTaskServiceInterfaceId, service.PutVoid()))) {
    return {};
  }
  VARIANT empty;  // empty server, user, domain and password: this machine, this user
  VariantInit(&empty);
  if (FAILED(service->Connect(empty, empty, empty, empty))) return {};
  const Bstr root = MakeBstr(L"\\");
  ComPtr<ITaskFolder> folder;
  if (!root || FAILED(service->GetFolder(root.Get(), folder.Put()))) return {};
  return folder;  // the folder keeps what it needs of the service alive
}

// The text of a string value, environment references expanded; nothing
// for a missing value or one of another type.
std::wstring ReadCommandLine(HKEY key, const std::wstring& valueName) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();  // stored with or without its end mark
  if (type != REG_EXPAND_SZ) return text;
  const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0) return text;
  std::wstring expanded(needed, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed);
  if (written == 0 || written > needed) return text;
  expanded.resize(written - 1);
  return expanded;
}

}  // namespace

bool TaskSchedulerRegistration::TaskExists() {
  const ComPtr<ITaskFolder> folder = OpenRootFolder();
  const Bstr name = TaskName();
  if (!folder || !name) return false;
  ComPtr<IRegisteredTask> task;
  return SUCCEEDED(folder->GetTask(name.Get(), task.Put()));
}

bool TaskSchedulerRegistration::CreateTask(const std::string& xml) {
  const ComPtr<ITaskFolder> folder = OpenRootFolder();
  const Bstr name = TaskName();
  const Bstr text = MakeBstr(WidenGbk(xml));
  if (!folder || !name || !text) return false;
  // No user and no password: the principal of the XML (a group) decides
  // who the task runs as.
  VARIANT empty;
  VariantInit(&empty);
  ComPtr<IRegisteredTask> task;
  return SUCCEEDED(folder->RegisterTask(name.Get(), text.Get(), TASK_CREATE_OR_UPDATE, empty, empty,
                                        TASK_LOGON_GROUP, empty, task.Put()));
}

bool TaskSchedulerRegistration::DeleteTask() {
  const ComPtr<ITaskFolder> folder = OpenRootFolder();
  const Bstr name = TaskName();
  if (!folder || !name) return false;
  const HRESULT result = folder->DeleteTask(name.Get(), 0);
  return SUCCEEDED(result) || result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// Earlier versions ran as 32-bit or 64-bit programs, which see different
// Run keys on 64-bit Windows: both views are looked at (32-bit Windows
// ignores the view flags). A missing key or value is fine.
void TaskSchedulerRegistration::DeleteLegacyRunValue(std::string_view exePath) {
  const std::wstring valueName = WidenGbk(kStartupTaskName);
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | view, key.Put()) !=
        ERROR_SUCCESS) {
      continue;
    }
    const std::wstring commandLine = ReadCommandLine(key.Get(), valueName);
    if (commandLine.empty() || !RunValueNamesExecutable(NarrowToGbk(commandLine), exePath)) continue;
    RegDeleteValueW(key.Get(), valueName.c_str());
  }
}

}  // namespace qom
