// The files the start-up reads, read ahead on a thread of their own while
// the window is being made: the start-up then finds their bytes ready. Any
// other call (a write, a move, a removal, a read of another file) first
// waits for the reads to end, and a change of a file read ahead drops what
// was read of it, so what a later read gives is what the disk holds. Each
// file read ahead is handed out once; after that every call goes straight
// to the file system. Any thread may call it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/file_system.h"

namespace qom {

class ReadAheadFiles final : public FileSystem {
 public:
  explicit ReadAheadFiles(FileSystem& files) : _files(files) {}
  ~ReadAheadFiles() override;
  ReadAheadFiles(const ReadAheadFiles&) = delete;
  ReadAheadFiles& operator=(const ReadAheadFiles&) = delete;

  // Starts reading these files (once; later calls do nothing). Without a
  // thread the files are read when asked for.
  void ReadAhead(std::vector<std::string> paths);
  // Once the start-up is over: what it did not take is read again when asked for.
  void DropUnread();

  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override;
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override;
  bool AppendToFile(const std::string& path, std::string_view bytes) override;
  bool WriteNewFile(const std::string& path, std::string_view bytes) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  bool MayReplace(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  std::vector<std::string> FileNamesIn(const std::string& folder) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  bool CopyReplacing(const std::string& source, const std::string& target) override;
  bool MakeFolder(const std::string& path) override;
  void ListFileNames(const std::string& folder, const std::string& pattern,
                     const std::function<bool(const std::string& name)>& onFile) override;
  std::unique_ptr<FolderNames> ListFolder(const std::string& folder) override;

 private:
  bool EntryExists(const std::string& path) override;
  struct Read {
    FileRead result = FileRead::Missing;
    std::string bytes;
  };
  // The reads have ended; then forgets what was read of the paths.
  void Settle(std::initializer_list<const std::string*> changed = {});

  FileSystem& _files;
  std::mutex _mutex;
  std::thread _reader;
  bool _started = false;
  std::vector<std::string> _paths;   // the reader's
  std::map<std::string, Read> _read;  // filled by the reader, handed out after it ended
};

}  // namespace qom
