// An in-memory FileSystem: files by path, counts of reads, replacements and appends,
// files that are there but cannot be read (held by another program), and
// switches that make replacements fail. Given a journal, it records each
// replacement by its path ("ReplaceFileAtomically(path)"; the bytes stay in
// files), and each step of a replacement of several files
// ("WriteNewFile(path)", "MoveReplacing(from, to)", "RemoveFile(path)"), so
// a test sees when a file was written among other calls. A folder is the
// text before a path's last backslash.
// One thread at a time, like the code under test that reads and saves files.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

  bool WriteNewFile(const std::string& path, std::string_view bytes) override {
    if (_journal) _journal->Add(Call("WriteNewFile", path));
    ++newFiles;
    if (failReplace || readOnly.count(path)) return false;
    files[path] = std::string(bytes);
    return true;
  }

  bool MoveReplacing(const std::string& from, const std::string& to) override {
    if (_journal) _journal->Add(Call("MoveReplacing", from, to));
    const auto it = files.find(from);
    if (failReplace || !MayReplace(to) || it == files.end()) return false;
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    unreadable.erase(to);
    return true;
  }

  bool MayReplace(const std::string& path) override { return !path.empty() && !readOnly.count(path); }

  bool RemoveFile(const std::string& path) override {
    if (_journal) _journal->Add(Call("RemoveFile", path));
    if (files.count(path) && (failRemove || readOnly.count(path))) return false;
    files.erase(path);
    return true;
  }

  std::vector<std::string> FileNamesIn(const std::string& folder) override {
    std::vector<std::string> names;
    const std::string prefix = folder + "\\";
    for (const auto& [path, bytes] : files) {
      if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('\\', prefix.size()) == std::string::npos) {
        names.push_back(path.substr(prefix.size()));
      }
    }
    return names;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;  // there (held by another program), but reads fail
  std::set<std::string> readOnly;    // replacing them fails
  int reads = 0;
  int replacements = 0;
  int appends = 0;
  int newFiles = 0;
  bool failReplace = false;  // also every write of a new file and every move
  bool failRemove = false;
  bool failAppend = false;

 private:
  CallJournal* _journal = nullptr;
};

}  // namespace qom::fakes
