// Test files of the Windows audio tests: the MP3 reader's fixtures, the test
// tone beside this file, and scratch folders, as GBK paths a Windows program
// can open (under Wine the source tree is reached through its DOS name).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/gbk_win.h"

namespace qom::test {

// Wine's own conversion of a Unix path; absent on Windows.
inline std::string DosPathOf(const std::string& unixPath) {
  using Convert = WCHAR*(CDECL*)(const char*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!convert || unixPath.empty() || unixPath[0] != '/') return unixPath;
  WCHAR* dos = convert(unixPath.c_str());
  if (!dos) return unixPath;
  std::string gbk = NarrowToGbk(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return gbk;
}

// The folder of this header in the source tree, with a trailing separator.
inline std::string SourceFolder() {
  std::string here = __FILE__;
  const size_t cut = here.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : here.substr(0, cut + 1);
}

inline std::string ReaderFixture(const std::string& name) {
#if defined(QOM_TEST_FIXTURES)
  return DosPathOf(std::string(QOM_TEST_FIXTURES) + "/" + name);
#else
  return DosPathOf(SourceFolder() + "../audio/fixtures/" + name);
#endif
}

inline std::string ToneFixture(const std::string& name) {
  return DosPathOf(SourceFolder() + "fixtures/" + name);
}

inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* file = _wfopen(WidenGbk(path).c_str(), L"rb");
  if (!file) return false;
  uint8_t piece[65536];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.insert(bytes.end(), piece, piece + got);
  std::fclose(file);
  return true;
}

inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = _wfopen(WidenGbk(path).c_str(), L"wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

inline bool CopyFileGbk(const std::string& from, const std::string& to) {
  return CopyFileW(WidenGbk(from).c_str(), WidenGbk(to).c_str(), FALSE) != 0;
}

inline bool DeleteFileGbk(const std::string& path) {
  return DeleteFileW(WidenGbk(path).c_str()) != 0;
}

// A new empty folder under the temporary folder, removed with its files
// (not subfolders) when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    WCHAR temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base(temp, length);
    for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
      std::wstring candidate = base + L"qom-audio-" + std::to_wstring(n);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) {
        _path = NarrowToGbk(candidate) + "\\";
        break;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
  }
  ~ScratchFolder() {
    if (_path.empty()) return;
    const std::wstring folder = WidenGbk(_path);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !_path.empty(); }
  std::string operator/(const std::string& name) const { return _path + name; }

 private:
  std::string _path;
};

}  // namespace qom::test
