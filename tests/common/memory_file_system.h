// An in-memory FileSystem for tests: files by path, a count of replacements,
// files that are there but cannot be read, and switches that make
// replacements fail.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace qom {

class MemoryFileSystem : public FileSystem {
 public:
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
    ++replacements;
    if (failReplace || readOnly.count(path)) return false;
    files[path] = std::string(bytes);
    return true;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;  // there (held by another program), but reads fail
  std::set<std::string> readOnly;    // replacing them fails
  int reads = 0;
  int replacements = 0;
  bool failReplace = false;
};

}  // namespace qom
