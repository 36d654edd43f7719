/*
 * Wraps a file system and serves the first read of chosen files from memory, filled by one
 * background thread. Each forwarded call first joins that thread under the mutex, drops what it is
 * about to make stale, and then goes to the wrapped system with the mutex released. The thread
 * starts at most once, so after the join nothing refills the map.
 */
#include "program/read_ahead_files.h"

#include <utility>

namespace qom {

// The thread uses this object's members, and destroying a std::thread that is still joinable ends
// the program.
ReadAheadFiles::~ReadAheadFiles() { Settle(); }

void ReadAheadFiles::ReadAhead(std::vector<std::string> paths) {
  std::lock_guard lock(_mutex);
  if (_started) return;
  // Set before the thread is tried, so a failed start is not tried again.
  _started = true;
  _paths = std::move(paths);
  try {
    // The reader fills the map without taking the mutex: callers hold it while they join, so
    // locking here would deadlock. The join is what makes the map theirs to touch.
    _reader = std::thread([this] {
      for (const std::string& path : _paths) {
        Read read;
        read.result = _files.ReadFileBytes(path, read.bytes);
        _read[path] = std::move(read);
      }
    });
  } catch (...) {
    // No thread: each file is read when it is asked for.
  }
}

void ReadAheadFiles::DropUnread() {
  std::lock_guard lock(_mutex);
  Settle();
  _read.clear();
}

// Call with the mutex held, since two threads must not join the reader at once. Erasing has to
// follow the join, or the reader could put a stale entry back.
void ReadAheadFiles::Settle(std::initializer_list<const std::string*> changed) {
  if (_reader.joinable()) _reader.join();
  for (const std::string* path : changed) _read.erase(*path);
}

FileRead ReadAheadFiles::ReadFileBytes(const std::string& path, std::string& bytes) {
  {
    std::lock_guard lock(_mutex);
    Settle();
    const auto it = _read.find(path);
    // A failed read is handed out too, with its result; the next call for that path asks the disk.
    if (it != _read.end()) {
      bytes = std::move(it->second.bytes);
      const FileRead result = it->second.result;
      _read.erase(it);
      return result;
    }
  }
  return _files.ReadFileBytes(path, bytes);
}

bool ReadAheadFiles::ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  {
    std::lock_guard lock(_mutex);
    Settle({&path});
  }
  return _files.ReplaceFileAtomically(path, bytes);
}

bool ReadAheadFiles::AppendToFile(const std::string& path, std::string_view bytes) {
  {
    std::lock_guard lock(_mutex);
    Settle({&path});
  }
  return _files.AppendToFile(path, bytes);
}

bool ReadAheadFiles::WriteNewFile(const std::string& path, std::string_view bytes) {
  {
    std::lock_guard lock(_mutex);
    Settle({&path});
  }
  return _files.WriteNewFile(path, bytes);
}

bool ReadAheadFiles::MoveReplacing(const std::string& from, const std::string& to) {
  {
    std::lock_guard lock(_mutex);
    // A move changes both paths: one loses its file, the other gets new bytes.
    Settle({&from, &to});
  }
  return _files.MoveReplacing(from, to);
}

bool ReadAheadFiles::MayReplace(const std::string& path) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  return _files.MayReplace(path);
}

bool ReadAheadFiles::RemoveFile(const std::string& path) {
  {
    std::lock_guard lock(_mutex);
    Settle({&path});
  }
  return _files.RemoveFile(path);
}

std::vector<std::string> ReadAheadFiles::FileNamesIn(const std::string& folder) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  return _files.FileNamesIn(folder);
}

std::unique_ptr<ReadableFile> ReadAheadFiles::OpenForReading(const std::string& path) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  return _files.OpenForReading(path);
}

bool ReadAheadFiles::CopyReplacing(const std::string& source, const std::string& target) {
  {
    std::lock_guard lock(_mutex);
    // Only the target changes, so bytes read ahead from the source stay good.
    Settle({&target});
  }
  return _files.CopyReplacing(source, target);
}

bool ReadAheadFiles::MakeFolder(const std::string& path) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  return _files.MakeFolder(path);
}

// The callback runs after the mutex is released, so it may call this object again; with the mutex
// held that would deadlock.
void ReadAheadFiles::ListFileNames(const std::string& folder, const std::string& pattern,
                                   const std::function<bool(const std::string& name)>& onFile) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  _files.ListFileNames(folder, pattern, onFile);
}

std::unique_ptr<FolderNames> ReadAheadFiles::ListFolder(const std::string& folder) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  return _files.ListFolder(folder);
}

bool ReadAheadFiles::EntryExists(const std::string& path) {
  {
    std::lock_guard lock(_mutex);
    Settle();
  }
  return _files.Exists(path);
}

}  // namespace qom
