// Files and folders on Windows, for GBK paths. The free functions are the
// FileSystemWin's own steps, for the Windows tests that set up a disk.
#pragma once

#include <functional>
#include <memory>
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
  // CopyFileW; a read-only copy is made writable.
  bool CopyReplacing(const std::string& source, const std::string& target) override;
  // _wfopen in binary mode.
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  bool MakeFolder(const std::string& path) override;
  void ListFileNames(const std::string& folder, const std::string& pattern,
                     const std::function<bool(const std::string& name)>& onFile) override;
  // Long and short names, compared in upper case by the invariant rules.
  std::unique_ptr<FolderNames> ListFolder(const std::string& folder) override;

 private:
  bool EntryExists(const std::string& path) override;
};

// A file-system search for the text finds an entry: a folder counts, a
// pattern counts when anything matches, the empty text never exists.
bool PathExists(const std::string& path);

// Makes the folder and every missing folder above it, from the top down.
bool EnsureDirectory(const std::string& path);

// A folder's entries, listed once; null when the folder cannot be listed
// for another reason than not being there.
std::unique_ptr<FolderNames> ListFolderNames(const std::string& folder);

// Calls onFile with the name (not the path) of every entry of folder +
// pattern that is not a folder, in the order the system lists them, until
// onFile returns false. A missing folder lists nothing.
void ListFileNames(const std::string& folder, const std::string& pattern,
                   const std::function<bool(const std::string& name)>& onFile);

}  // namespace qom
