// An in-memory FileSystem: files by path, counts of reads and replacements,
// a switch that makes replacements fail, and files that are there but
// cannot be read (locked by another program). Given a journal, it records
// each replacement by its path ("ReplaceFileAtomically(path)"; the bytes
// stay in files), so a test sees when a file was written among other calls.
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

  bool ReadWholeFile(const std::string& path, std::string& bytes) override {
    ++reads;
    const auto it = files.find(path);
    if (it == files.end() || unreadable.count(path)) {
      bytes.clear();
      return false;
    }
    bytes = it->second;
    return true;
  }

  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    if (_journal) _journal->Add(Call("ReplaceFileAtomically", path));
    ++replacements;
    if (failReplace) return false;
    files[path] = std::string(bytes);
    return true;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;
  int reads = 0;
  int replacements = 0;
  bool failReplace = false;

 private:
  CallJournal* _journal = nullptr;
};

}  // namespace qom::fakes
