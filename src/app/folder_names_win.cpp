#include "app/folder_names_win.h"

#include <windows.h>

#include <unordered_set>

#include "common/gbk_win.h"
#include "common/unique_handle_win.h"

namespace qom {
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
