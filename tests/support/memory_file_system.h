// An in-memory FileSystem: files by path, counts of reads, replacements and appends,
// files that are there but cannot be read (held by another program), and
// switches that make replacements fail. Given a journal, it records each
// replacement by its path ("ReplaceFileAtomically(path)"; the bytes stay in
// files), so a test sees when a file was written among other calls.
// One thread at a time, like the code under test that reads and saves files.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "call_journal.h"
#include "common/file_system.h"

namespace qom::fakes {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem() = default;
  explicit MemoryFileSystem(CallJournal& journal) : _journal(&journal) {}

  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override {
    ++reads;
    bytes.clear();
    if (unreadable.count(path)) return FileRead::Unreadable;
    const auto it = files.find(path);
    if (it == files.end()) return FileRead::Missing;
    bytes = it->second;
    return FileRead::Read;
  }

  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    if (_journal) _journal->Add(Call("ReplaceFileAtomically", path));
    ++replacements;
    if (failReplace || readOnly.count(path)) return false;
    files[path] = std::string(bytes);
    return true;
  }

  bool AppendToFile(const std::string& path, std::string_view bytes) override {
    if (_journal) _journal->Add(Call("AppendToFile", path));
    ++appends;
    if (failAppend || readOnly.count(path)) return false;
    files[path] += bytes;
    return true;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;  // there (held by another program), but reads fail
  std::set<std::string> readOnly;    // replacing them fails
  int reads = 0;
  int replacements = 0;
  int appends = 0;
  bool failReplace = false;
  bool failAppend = false;

 private:
  CallJournal* _journal = nullptr;
};

}  // namespace qom::fakes
