// The file operations the core needs, so the formats can be tested on Linux.
#pragma once

#include <string>
#include <string_view>

namespace qom {

// What reading a whole file gave. A file that is there but could not be
// read (held open by another program, no permission) is not a missing one:
// a missing file may be written afresh, an unreadable one must be kept.
enum class FileRead { Read, Missing, Unreadable };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whole file into bytes (empty unless it was read).
  virtual FileRead ReadFileBytes(const std::string& path, std::string& bytes) = 0;
  // Replaces the file so that a crash leaves the old or the new content:
  // a temporary file in the same folder, flushed, then renamed over it.
  virtual bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) = 0;
  // Adds bytes at the end of the file, making it when missing (its folder
  // must exist). The bytes have left the program when it returns true, so a
  // crash of the program afterwards loses none of them.
  virtual bool AppendToFile(const std::string& path, std::string_view bytes) = 0;

  // For callers to whom a missing file and an unreadable one are alike.
  bool ReadWholeFile(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, bytes) == FileRead::Read;
  }
};

}  // namespace qom
