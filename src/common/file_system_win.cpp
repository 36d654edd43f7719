#include "common/file_system_win.h"

#include <windows.h>

#include <cstdio>
#include <unordered_set>

#include "common/gbk_win.h"
#include "common/stdio_readable_file.h"
#include "common/unique_handle_win.h"

namespace qom {
namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

FileRead FileSystemWin::ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return FileRead::Missing;
  FileHandle file(CreateFileW(WidenGbk(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Unreadable;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > (1LL << 31)) return FileRead::Unreadable;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
      bytes.clear();
      return FileRead::Unreadable;
    }
    if (got == 0) break;  // the file shrank while we read it
    done += got;
  }
  bytes.resize(done);
  return FileRead::Read;
}

bool FileSystemWin::ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  // This class's own steps, whatever a derived one makes of them.
  if (path.empty() || !FileSystemWin::MayReplace(path)) return false;
  const std::string temporary = path + kSavingSuffix;
  if (!FileSystemWin::WriteNewFile(temporary, bytes)) return false;
  // The rename replaces the old file in one step: a crash leaves the old
  // content or the new, never a torn file.
  if (!FileSystemWin::MoveReplacing(temporary, path)) {
    DeleteFileW(WidenGbk(temporary).c_str());
    return false;
  }
  return true;
}

bool FileSystemWin::WriteNewFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  const std::wstring wide = WidenGbk(path);
  FileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  const bool written = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
  if (!file.Reset() || !written) {  // a failed close may have lost the data
    DeleteFileW(wide.c_str());
    return false;
  }
  return true;
}

bool FileSystemWin::MoveReplacing(const std::string& from, const std::string& to) {
  if (from.empty() || !FileSystemWin::MayReplace(to)) return false;
  return MoveFileExW(WidenGbk(from).c_str(), WidenGbk(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         FALSE;
}

// A read-only file is not replaced: the user protected it (Windows refuses
// such a rename itself; Wine does not).
bool FileSystemWin::MayReplace(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WidenGbk(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
}

bool FileSystemWin::RemoveFile(const std::string& path) {
  if (path.empty()) return false;
  const std::wstring wide = WidenGbk(path);
  if (DeleteFileW(wide.c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool FileSystemWin::CopyReplacing(const std::string& source, const std::string& target) {
  const std::wstring copy = WidenGbk(target);
  if (!CopyFileW(WidenGbk(source).c_str(), copy.c_str(), FALSE)) return false;
  // The copy takes the source's attributes; a read-only one could not be
  // cleaned up or deleted with its task later.
  const DWORD attributes = GetFileAttributesW(copy.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(copy.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return true;
}

std::unique_ptr<ReadableFile> FileSystemWin::OpenForReading(const std::string& path) {
  std::FILE* file = _wfopen(WidenGbk(path).c_str(), L"rb");
  if (!file) return nullptr;
  return std::make_unique<StdioReadableFile>(file);
}

void FileSystemWin::ListFileNames(const std::string& folder, const std::string& pattern,
                                  const std::function<bool(const std::string& name)>& onFile) {
  qom::ListFileNames(folder, pattern, onFile);
}

bool FileSystemWin::MakeFolder(const std::string& path) { return EnsureDirectory(path); }

std::unique_ptr<FolderNames> FileSystemWin::ListFolder(const std::string& folder) { return ListFolderNames(folder); }

bool FileSystemWin::EntryExists(const std::string& path) { return PathExists(path); }

bool FileSystemWin::AppendToFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  FileHandle file(CreateFileW(WidenGbk(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  const bool written = WriteAll(file.Get(), bytes);
  return file.Reset() && written;
}

bool PathExists(const std::string& path) {
  if (path.empty()) return false;
  const std::wstring wide = WidenGbk(path);
  // A plain name is answered by its attributes, which costs a fraction of
  // a search (start-up tests every task's music file); patterns, and names
  // a search treats differently (a trailing separator, a drive root), go
  // through the search itself.
  const bool plain = wide.find_first_of(L"*?") == std::wstring::npos && wide.back() != L'\\' && wide.back() != L'/' &&
                     !(wide.size() <= 3 && wide.size() >= 2 && wide[1] == L':');
  if (plain) return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileW(wide.c_str(), &entry));
  return find.Valid();
}

bool EnsureDirectory(const std::string& path) {
  std::wstring wide = WidenGbk(path);
  if (wide.empty()) return false;
  if (wide.back() != L'\\') wide.push_back(L'\\');
  // Every folder along the path, from the top down; the drive or share
  // part at the start is not created.
  size_t start = 0;
  if (wide.size() >= 2 && wide[1] == L':') {
    start = 3;
  } else if (wide.rfind(L"\\\\", 0) == 0) {
    const size_t server = wide.find(L'\\', 2);
    const size_t share = server == std::wstring::npos ? server : wide.find(L'\\', server + 1);
    start = share == std::wstring::npos ? wide.size() : share + 1;
  }
  for (size_t slash = wide.find(L'\\', start); slash != std::wstring::npos; slash = wide.find(L'\\', slash + 1)) {
    const std::wstring folder = wide.substr(0, slash);
    if (folder.empty()) continue;
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ListFileNames(const std::string& folder, const std::string& pattern,
                   const std::function<bool(const std::string& name)>& onFile) {
  std::wstring search = WidenGbk(folder);
  if (search.empty() || (search.back() != L'\\' && search.back() != L'/')) search.push_back(L'\\');
  search += WidenGbk(pattern);
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileW(search.c_str(), &entry));
  if (!find.Valid()) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!onFile(NarrowToGbk(entry.cFileName))) break;
  } while (FindNextFileW(find.Get(), &entry));
}

namespace {

// File names match regardless of case: both sides are compared in upper
// case, by the invariant rules (no language's own).
std::wstring FoldedName(const std::wstring& name) {
  if (name.empty()) return name;
  std::wstring folded(name.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                                   folded.data(), static_cast<int>(folded.size()), nullptr, nullptr, 0);
  if (length <= 0) return name;
  folded.resize(static_cast<size_t>(length));
  return folded;
}

class ListedNames : public FolderNames {
 public:
  void Add(const wchar_t* name) {
    if (name[0] != L'\0') _names.insert(FoldedName(name));
  }
  bool Holds(std::string_view name) const override { return _names.count(FoldedName(WidenGbk(std::string(name)))) > 0; }

 private:
  std::unordered_set<std::wstring> _names;
};

}  // namespace

std::unique_ptr<FolderNames> ListFolderNames(const std::string& folder) {
  std::wstring search = WidenGbk(folder);
  if (search.empty()) return nullptr;
  if (search.back() != L'\\' && search.back() != L'/') search.push_back(L'\\');
  search.push_back(L'*');
  auto names = std::make_unique<ListedNames>();
  WIN32_FIND_DATAW entry;
  // The standard information holds the short name too, which a search for
  // a path also matches.
  FindHandle find(FindFirstFileExW(search.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH));
  if (!find.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return names;
    return nullptr;
  }
  do {
    names->Add(entry.cFileName);
    names->Add(entry.cAlternateFileName);
  } while (FindNextFileW(find.Get(), &entry));
  if (GetLastError() != ERROR_NO_MORE_FILES) return nullptr;
  return names;
}

}  // namespace qom
