// An in-memory FileSystem for tests: files by path, a count of replacements,
// and a switch that makes replacements fail.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace qom {

class MemoryFileSystem : public FileSystem {
 public:
  bool ReadWholeFile(const std::string& path, std::string& bytes) override {
    ++reads;
    const auto it = files.find(path);
    if (it == files.end()) {
      bytes.clear();
      return false;
    }
    bytes = it->second;
    return true;
  }

  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    ++replacements;
    if (failReplace) return false;
    files[path] = std::string(bytes);
    return true;
  }

  std::map<std::string, std::string> files;
  int reads = 0;
  int replacements = 0;
  bool failReplace = false;
};

}  // namespace qom
