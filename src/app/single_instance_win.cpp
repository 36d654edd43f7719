#include "app/single_instance_win.h"

#include <cwctype>

#include "app/main_window_win.h"
#include "common/text.h"

namespace qom {
namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Only for a folder where no lock file can be made (a read-only medium):
// then copies started by the same path text at least meet here. Windows
// compares file names without regard to letter case, so the name does too.
// FNV-1a keeps it short and free of backslashes.
std::wstring LockName(const std::wstring& exePath) {
  uint64_t hash = 1469598103934665603ull;
  for (wchar_t c : Lower(FolderOf(exePath))) {
    hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t name[64];
  wsprintfW(name, L"Global\\QomRunning-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash & 0xFFFFFFFFu));
  return name;
}

std::wstring ProcessImage(DWORD processId) {
  const KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = MAX_PATH * 4;
  const BOOL ok = QueryFullProcessImageNameW(process.Get(), 0, path, &size);
  return ok ? std::wstring(path, size) : std::wstring();
}

// What names a folder whatever the path to it: its volume and file index.
struct FolderIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool known = false;
  bool operator==(const FolderIdentity& other) const {
    return known && other.known && volume == other.volume && indexHigh == other.indexHigh &&
           indexLow == other.indexLow;
  }
};

FolderIdentity IdentityOf(const std::wstring& folder) {
  FolderIdentity identity;
  if (folder.empty()) return identity;
  // Backup semantics open a folder; no access right is needed for its identity.
  const FileHandle handle(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return identity;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle.Get(), &info)) {
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, true};
  }
  return identity;
}

struct Search {
  std::wstring folder;  // lower case
  FolderIdentity identity;
  HWND found = nullptr;
};

bool IsRunningCopy(HWND window, const Search& search) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (lstrcmpW(className, kMainWindowClass) != 0) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == GetCurrentProcessId()) return false;
  // The running copy may have been started by another path to the folder.
  const std::wstring folder = FolderOf(ProcessImage(processId));
  return Lower(folder) == search.folder || IdentityOf(folder) == search.identity;
}

BOOL CALLBACK FindRunningWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  try {
    if (!IsRunningCopy(window, *search)) return TRUE;
  } catch (...) {
    return TRUE;  // nothing may unwind into the system; this window is passed over
  }
  search->found = window;
  return FALSE;
}

}  // namespace

// The lock file is held open without sharing for the whole run, so the
// file system itself refuses a second copy; it is the one file a second
// start may create (with QOMdata, which the start-up makes anyway).
SingleInstance::SingleInstance(const std::wstring& exePath) : _exePath(exePath) {
  const std::wstring dataFolder = FolderOf(exePath) + L"\\QOMdata";
  CreateDirectoryW(dataFolder.c_str(), nullptr);  // already there, or the lock below tells
  _lock.Reset(CreateFileW((dataFolder + L"\\qom.lock").c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (_lock) return;
  if (GetLastError() == ERROR_SHARING_VIOLATION) {
    _first = false;
    return;
  }
  _mutex.Reset(CreateMutexW(nullptr, FALSE, LockName(exePath).c_str()));
  _first = !(_mutex && GetLastError() == ERROR_ALREADY_EXISTS);
}

void SingleInstance::ActivateRunningWindow() const {
  Search search{Lower(FolderOf(_exePath)), IdentityOf(FolderOf(_exePath))};
  for (int attempt = 0; attempt < 40 && !search.found; ++attempt) {
    EnumWindows(FindRunningWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  if (!search.found) return;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
}

}  // namespace qom
