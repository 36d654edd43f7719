// FileSystem on POSIX files, for the native tests and benchmarks.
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
};

}  // namespace qom
