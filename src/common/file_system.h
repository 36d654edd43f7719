// The file operations the core needs, so the formats can be tested on Linux.
#pragma once

#include <string>
#include <string_view>

namespace qom {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whole file into bytes. False when it is missing or unreadable (bytes empty).
  virtual bool ReadWholeFile(const std::string& path, std::string& bytes) = 0;
  // Replaces the file so that a crash leaves the old or the new content:
  // a temporary file in the same folder, flushed, then renamed over it.
  virtual bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) = 0;
};

}  // namespace qom
