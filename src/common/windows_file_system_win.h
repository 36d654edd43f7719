// Files and folders on Windows, for GBK paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace qom {

class WindowsFileSystem : public FileSystem {
 public:
  // Only "no such file" and "no such folder" are missing; a file held
  // open without sharing, a denied one or a folder is unreadable.
  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override;
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override;
};

// A file-system search for the text finds an entry: a folder counts, a
// pattern counts when anything matches, the empty text never exists.
bool PathExists(const std::string& path);

// Makes the folder and every missing folder above it, from the top down.
bool EnsureDirectory(const std::string& path);

// Names of the files (not folders) in a folder, in the order the system lists them.
std::vector<std::string> ListFileNames(const std::string& folder);

}  // namespace qom
