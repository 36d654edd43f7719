// FileSystem on POSIX files, for the native tests and benchmarks. Paths are
// POSIX ones ("/", letter case counts).
#pragma once

#include <string>
#include <string_view>

#include "common/file_system.h"

namespace qom {

class PosixFileSystem : public FileSystem {
 public:
  // A path that names nothing (or runs through a non-folder) is missing;
  // every other failure, a folder included, is unreadable.
  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override;
  // A temporary file beside the target, written, flushed to disk, renamed
  // over the target, then the folder flushed so the rename itself lasts.
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override;
  bool AppendToFile(const std::string& path, std::string_view bytes) override;
  bool WriteNewFile(const std::string& path, std::string_view bytes) override;
  // rename(2), then the folder flushed.
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  // A file without write permission or a folder is refused.
  bool MayReplace(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  bool CopyReplacing(const std::string& source, const std::string& target) override;
  // mkdir(2) for each folder along the path.
  bool MakeFolder(const std::string& path) override;
  // Names as readdir(3) gives them, matched by fnmatch(3).
  void ListFileNames(const std::string& folder, const std::string& pattern,
                     const std::function<bool(const std::string& name)>& onFile) override;
  std::unique_ptr<FolderNames> ListFolder(const std::string& folder) override;

 private:
  // glob(3): a pattern exists when anything matches.
  bool EntryExists(const std::string& path) override;
};

}  // namespace qom
