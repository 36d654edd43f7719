// The file operations the core needs, so the formats can be tested on Linux.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qom {

// What reading a whole file gave. A file that is there but could not be
// read (held open by another program, no permission) is not a missing one:
// a missing file may be written afresh, an unreadable one must be kept.
enum class FileRead { Read, Missing, Unreadable };

// What ReplaceFileAtomically adds to the target's name for its temporary
// file; one that a crash left behind is the program's own to remove.
inline constexpr char kSavingSuffix[] = ".saving";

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

  // The steps of replacing several files together (see file_set_commit.h).
  // Writes the file afresh (made, or emptied first) and flushes it to the
  // disk before returning true; on failure nothing of it is left.
  virtual bool WriteNewFile(const std::string& path, std::string_view bytes) = 0;
  // Renames `from` over `to` in one step that reaches the disk before it
  // returns. Refused as ReplaceFileAtomically refuses its target.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;
  // False when ReplaceFileAtomically would refuse the path: a read-only
  // file (the user protected it) or a folder. A missing file may be made.
  virtual bool MayReplace(const std::string& path) = 0;
  // True when no file is at the path afterwards (a missing one counts).
  virtual bool RemoveFile(const std::string& path) = 0;
  // The names (not paths) of the files directly in the folder, folders left
  // out, in no particular order; none when the folder is missing.
  virtual std::vector<std::string> FileNamesIn(const std::string& folder) = 0;

  // For callers to whom a missing file and an unreadable one are alike.
  bool ReadWholeFile(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, bytes) == FileRead::Read;
  }
};

}  // namespace qom
