// Files and folders on Windows, for GBK paths.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace qom {

class FileSystemWin : public FileSystem {
 public:
  // Only "no such file" and "no such folder" are missing; a file held
  // open without sharing, a denied one or a folder is unreadable.
  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override;
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override;
  // Opened for appending only and shared with readers, so a viewer may hold
  // the file open meanwhile.
  bool AppendToFile(const std::string& path, std::string_view bytes) override;
  bool WriteNewFile(const std::string& path, std::string_view bytes) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  bool MayReplace(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  std::vector<std::string> FileNamesIn(const std::string& folder) override;
};

// A file-system search for the text finds an entry: a folder counts, a
// pattern counts when anything matches, the empty text never exists.
bool PathExists(const std::string& path);

// Makes the folder and every missing folder above it, from the top down.
bool EnsureDirectory(const std::string& path);

// Calls onFile with the name (not the path) of every entry of folder +
// pattern that is not a folder, in the order the system lists them, until
// onFile returns false. A missing folder lists nothing.
void ListFileNames(const std::string& folder, const std::string& pattern,
                   const std::function<bool(const std::string& name)>& onFile);

}  // namespace qom
