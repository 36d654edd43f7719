// The file operations the program needs, so the formats and the commands
// can be tested on Linux. Paths are GBK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// A file open for reading piece by piece, from a current position that
// starts at offset 0 (the audio layer reads music through it).
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Copies up to size bytes and moves past them; 0 at the end or after an error.
  virtual size_t Read(uint8_t* buffer, size_t size) = 0;
  // Total size in bytes, when known.
  virtual std::optional<uint64_t> Size() const = 0;
  // Moves the position to offset (clamped to the size); false when it cannot.
  virtual bool Seek(uint64_t offset) = 0;
};

// The names of the entries of one folder, as the file system matches them
// (letter case aside, short names too).
class FolderNames {
 public:
  virtual ~FolderNames() = default;
  virtual bool Holds(std::string_view name) const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whole file into bytes (empty unless it was read).
  virtual FileRead ReadFileBytes(const std::string& path, std::string& bytes) = 0;
  // The file from its start; null when it cannot be opened.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) = 0;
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
  // Copies, replacing a file already at target; the copy may be written to
  // and removed later whatever the source's attributes.
  virtual bool CopyReplacing(const std::string& source, const std::string& target) = 0;
  // Makes the folder and every missing folder above it, from the top down
  // (a drive or a share at its start is not made). True when the folder is
  // there afterwards.
  virtual bool MakeFolder(const std::string& path) = 0;

  // A file-system search for the text finds an entry: a file or a folder,
  // a pattern ("*", "?") in its last part when anything matches. The empty
  // text never exists.
  bool Exists(const std::string& path) { return !path.empty() && EntryExists(path); }
  // Calls onFile with the name (not the path) of every entry of folder +
  // pattern that is not a folder, in the order the system lists them, until
  // onFile returns false. The folder may end with a separator; a missing
  // folder lists nothing.
  virtual void ListFileNames(const std::string& folder, const std::string& pattern,
                             const std::function<bool(const std::string& name)>& onFile) = 0;
  // The entries of a folder, listed once, files and folders alike: none for
  // a folder that is not there; null when it cannot be listed.
  virtual std::unique_ptr<FolderNames> ListFolder(const std::string& folder) = 0;

  // The names of the files directly in the folder, folders left out, in no
  // particular order; none when the folder is missing.
  virtual std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    ListFileNames(folder, "*", [&names](const std::string& name) {
      names.push_back(name);
      return true;
    });
    return names;
  }
  // For callers to whom a missing file and an unreadable one are alike.
  bool ReadWholeFile(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, bytes) == FileRead::Read;
  }

 private:
  virtual bool EntryExists(const std::string& path) = 0;
};

}  // namespace qom
