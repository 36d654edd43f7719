// A FileSystem that hands every call to another one, for a test's file
// system that changes only some steps (a step that waits, fails or kills).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace qom::fakes {

// Passes each FileSystem call with its arguments to another FileSystem and returns that one's
// answer, so a derived class overrides only the steps that should differ. It keeps no files of its
// own: a change made through either object is seen through both. An override affects only calls
// made on this object; when the inner file system uses its own methods, as a replacement that
// first asks MayReplace may do, those calls do not come back here.
class ForwardingFileSystem : public FileSystem {
 public:
  // Only a reference is kept, so the inner file system must outlive this object.
  explicit ForwardingFileSystem(FileSystem& inner) : _inner(inner) {}

  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override {
    return _inner.ReadFileBytes(path, bytes);
  }
  // The caller gets the inner file system's own object, so later reads and seeks on it do not pass
  // through this class.
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    return _inner.OpenForReading(path);
  }
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    return _inner.ReplaceFileAtomically(path, bytes);
  }
  bool AppendToFile(const std::string& path, std::string_view bytes) override {
    return _inner.AppendToFile(path, bytes);
  }
  bool WriteNewFile(const std::string& path, std::string_view bytes) override {
    return _inner.WriteNewFile(path, bytes);
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    return _inner.MoveReplacing(from, to);
  }
  bool MayReplace(const std::string& path) override { return _inner.MayReplace(path); }
  bool RemoveFile(const std::string& path) override { return _inner.RemoveFile(path); }
  bool CopyReplacing(const std::string& source, const std::string& target) override {
    return _inner.CopyReplacing(source, target);
  }
  bool MakeFolder(const std::string& path) override { return _inner.MakeFolder(path); }
  void ListFileNames(const std::string& folder, const std::string& pattern,
                     const std::function<bool(const std::string& name)>& onFile) override {
    _inner.ListFileNames(folder, pattern, onFile);
  }
  std::unique_ptr<FolderNames> ListFolder(const std::string& folder) override { return _inner.ListFolder(folder); }
  std::vector<std::string> FileNamesIn(const std::string& folder) override { return _inner.FileNamesIn(folder); }

 private:
  // Private, yet a derived class can still override it to change the answer about a path.
  bool EntryExists(const std::string& path) override { return _inner.Exists(path); }

  FileSystem& _inner;
};

}  // namespace qom::fakes
