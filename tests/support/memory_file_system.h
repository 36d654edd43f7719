// An in-memory FileSystem that names files as Windows does: "/" and "\"
// both separate, "." and ".." are resolved, trailing dots and blanks of a
// name are dropped, ASCII letters match in either case (GBK characters as
// their bytes stand), and a file can only be written into a folder that is
// there. A folder is there when it was made (MakeFolder, AddFolder, the
// constructor), when a file lies in it, or when it is a drive ("C:"); a
// name without a folder lies in the current one. Files are listed in the
// order they were made (those a test puts straight into `files` after
// them, by name), as a disk that does not sort its folders lists them.
//
// A test sees and sets the files in `files` (any spelling of a path finds
// its file), and may make files unreadable (held by another program),
// read-only or undeletable, and make replacements, appends, removals,
// copies or folders fail. Given a journal, it records each change by its
// path ("ReplaceFileAtomically(path)", "AppendToFile(path)",
// "WriteNewFile(path)", "MoveReplacing(from, to)", "RemoveFile(path)",
// "CopyReplacing(source, target)", "MakeFolder(path)") and each listing
// ("ListFileNames(folder, pattern)"), so a test sees when a file was
// written among other calls; the bytes stay in files.
// One thread at a time, like the code under test that reads and saves files.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "call_journal.h"
#include "common/file_system.h"
#include "common/text.h"

namespace qom::fakes {

// The path as the file system compares it: parts joined by "\", letters in
// lower case.
inline std::string WindowsPathKey(std::string_view path) {
  std::vector<std::string> kept;
  std::string part;
  auto endPart = [&] {
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (part.empty()) return;
    kept.push_back(AsciiLower(part));
    part.clear();
  };
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      part += c;
      part += path[++i];
    } else if (c == '\\' || c == '/') {
      if (part == "..") {
        part.clear();
        if (kept.size() > 1) kept.pop_back();
      } else {
        endPart();
      }
    } else {
      part += c;
    }
  }
  if (part == "..") {
    if (kept.size() > 1) kept.pop_back();
  } else {
    endPart();
  }
  std::string key;
  for (const std::string& kept_part : kept) key += (key.empty() ? "" : "\\") + kept_part;
  return key;
}

// Orders paths by their keys: two spellings of one path are one entry.
struct WindowsPathOrder {
  bool operator()(const std::string& a, const std::string& b) const { return WindowsPathKey(a) < WindowsPathKey(b); }
};

using PathSet = std::set<std::string, WindowsPathOrder>;

// "*" and "?" on the bytes of two keys; "*.*" matches every name, as it does on Windows.
inline bool NameMatches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t skip = 0; skip <= name.size(); ++skip) {
      if (NameMatches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) && NameMatches(pattern.substr(1), name.substr(1));
}

inline std::string CopyCall(const std::string& source, const std::string& target) {
  return Call("CopyReplacing", source, target);
}
inline std::string RemoveCall(const std::string& path) { return Call("RemoveFile", path); }
inline std::string ListCall(const std::string& folder, const std::string& pattern) {
  return Call("ListFileNames", folder, pattern);
}

// The bytes of a small MP3 file: two MPEG 1 Layer III frames (128 kbit/s,
// 44.1 kHz, 417 bytes each) whose data begins with text, so that files
// tell apart by their content.
inline std::string Mp3Content(std::string_view text) {
  std::string frame = "\xFF\xFB\x90\x64";
  frame += text.substr(0, 413);
  frame.resize(417, '\x55');
  return frame + frame;
}

class MemoryFileSystem : public FileSystem {
  // A copy of a file's content, read as the file would be.
  class HeldBytes final : public ReadableFile {
   public:
    explicit HeldBytes(std::string bytes) : _bytes(std::move(bytes)) {}
    size_t Read(uint8_t* buffer, size_t size) override {
      const size_t count = std::min(size, _bytes.size() - _position);
      std::copy_n(_bytes.data() + _position, count, buffer);
      _position += count;
      return count;
    }
    std::optional<uint64_t> Size() const override { return _bytes.size(); }
    bool Seek(uint64_t offset) override {
      _position = static_cast<size_t>(std::min<uint64_t>(offset, _bytes.size()));
      return true;
    }

   private:
    const std::string _bytes;
    size_t _position = 0;
  };

  // A listing: the keys of the names, compared as the file system compares them.
  class ListedNames final : public FolderNames {
   public:
    bool Holds(std::string_view name) const override { return names.count(AsciiLower(name)) > 0; }
    std::set<std::string> names;
  };

 public:
  MemoryFileSystem() = default;
  explicit MemoryFileSystem(CallJournal& journal) : _journal(&journal) {}
  // A disk on which these folders were made.
  MemoryFileSystem(std::initializer_list<std::string> madeFolders) : folders(madeFolders) {}
  MemoryFileSystem(CallJournal& journal, std::initializer_list<std::string> madeFolders)
      : folders(madeFolders), _journal(&journal) {}

  // ---- the disk as a test sets it up and looks at it

  void AddFolder(const std::string& path) { folders.insert(path); }
  void AddFile(const std::string& path, const std::string& content = "") {
    files[path] = content;
    Made(path);
  }
  bool HasFile(const std::string& path) const { return files.count(path) > 0; }
  std::string Content(const std::string& path) const {
    const auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
  }
  void MakeUndeletable(const std::string& path) { undeletable.insert(path); }
  // A folder is there: made, holding a file or a folder, or a drive.
  bool FolderExists(const std::string& path) const {
    const std::string key = WindowsPathKey(path);
    if (key.empty()) return false;
    if (key.find('\\') == std::string::npos && key.back() == ':') return true;
    if (files.count(path)) return false;
    const std::string inside = key + "\\";
    auto holds = [&inside, &key](const std::string& entry) {
      const std::string entryKey = WindowsPathKey(entry);
      return entryKey == key || entryKey.compare(0, inside.size(), inside) == 0;
    };
    return std::any_of(folders.begin(), folders.end(), holds) ||
           std::any_of(files.begin(), files.end(), [&](const auto& file) { return holds(file.first); });
  }

  // ---- FileSystem

  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override {
    ++reads;
    bytes.clear();
    if (unreadable.count(path)) return FileRead::Unreadable;
    const auto it = files.find(path);
    if (it == files.end()) return FolderExists(path) ? FileRead::Unreadable : FileRead::Missing;
    bytes = it->second;
    return FileRead::Read;
  }

  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end() || unreadable.count(path)) return nullptr;
    return std::make_unique<HeldBytes>(it->second);
  }

  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    Record(Call("ReplaceFileAtomically", path));
    ++replacements;
    if (failReplace || !MayReplace(path) || !FolderOfExists(path)) return false;
    Place(path, std::string(bytes));
    return true;
  }

  bool AppendToFile(const std::string& path, std::string_view bytes) override {
    Record(Call("AppendToFile", path));
    ++appends;
    if (failAppend || readOnly.count(path) || FolderExists(path) || !FolderOfExists(path)) return false;
    files[path] += bytes;
    Made(path);
    return true;
  }

  bool WriteNewFile(const std::string& path, std::string_view bytes) override {
    Record(Call("WriteNewFile", path));
    ++newFiles;
    if (failReplace || !MayReplace(path) || !FolderOfExists(path)) return false;
    files[path] = std::string(bytes);
    Made(path);
    return true;
  }

  bool MoveReplacing(const std::string& from, const std::string& to) override {
    Record(Call("MoveReplacing", from, to));
    const auto it = files.find(from);
    if (failReplace || !MayReplace(to) || it == files.end() || !FolderOfExists(to)) return false;
    std::string bytes = std::move(it->second);
    files.erase(it);
    Forget(from);
    Forget(to);
    Place(to, std::move(bytes));
    unreadable.erase(to);
    return true;
  }

  bool MayReplace(const std::string& path) override {
    return !path.empty() && !readOnly.count(path) && !FolderExists(path);
  }

  bool RemoveFile(const std::string& path) override {
    Record(RemoveCall(path));
    removeAttempts.push_back(path);
    if (path.empty() || FolderExists(path)) return false;
    if (files.count(path) && (failRemove || readOnly.count(path) || undeletable.count(path))) return false;
    files.erase(path);
    Forget(path);
    return true;
  }

  bool CopyReplacing(const std::string& source, const std::string& target) override {
    Record(CopyCall(source, target));
    copies.push_back(target);
    const auto from = files.find(source);
    if (failCopies || from == files.end() || unreadable.count(source) || readOnly.count(target) ||
        FolderExists(target) || !FolderOfExists(target)) {
      return false;
    }
    files[target] = std::string(from->second);
    Made(target);
    return true;
  }

  bool MakeFolder(const std::string& path) override {
    Record(Call("MakeFolder", path));
    if (failMakeFolder || WindowsPathKey(path).empty()) return false;
    // A file anywhere along the path stands in the way.
    const std::vector<std::string> parts = SplitGbk(WindowsPathKey(path), '\\');
    std::string along;
    for (const std::string& part : parts) {
      along += (along.empty() ? "" : "\\") + part;
      if (files.count(along)) return false;
    }
    folders.insert(path);
    return true;
  }

  void ListFileNames(const std::string& folder, const std::string& pattern,
                     const std::function<bool(const std::string& name)>& onFile) override {
    Record(ListCall(folder, pattern));
    listedFolders.push_back(folder);
    // First all the names: handlers that run during the listing may change the files.
    const std::string lowerPattern = AsciiLower(pattern);
    std::vector<std::string> names;
    for (const std::string& path : FilesIn(folder)) {
      const std::string name = NameOf(path);
      if (NameMatches(lowerPattern, AsciiLower(name))) names.push_back(name);
    }
    for (const std::string& name : names) {
      if (!onFile(name)) return;
    }
  }

  // Without the journal: a test's look at the disk is no call of the program.
  std::vector<std::string> FileNamesIn(const std::string& folder) override {
    std::vector<std::string> names;
    for (const std::string& path : FilesIn(folder)) names.push_back(NameOf(path));
    return names;
  }

  std::unique_ptr<FolderNames> ListFolder(const std::string& folder) override {
    listings.push_back(folder);
    if (!listable) return nullptr;
    auto names = std::make_unique<ListedNames>();
    const std::string key = WindowsPathKey(folder);
    for (const auto& [path, bytes] : files) {
      if (ParentKey(path) == key) names->names.insert(AsciiLower(NameOf(path)));
    }
    for (const std::string& made : folders) {
      // The made folder and every folder between it and the listed one.
      std::string entry = WindowsPathKey(made);
      while (entry.size() > key.size() + 1 && entry.compare(0, key.size() + 1, key + "\\") == 0) {
        if (ParentKey(entry) == key) names->names.insert(NameOf(entry));
        entry = ParentKey(entry);
      }
    }
    return names;
  }

  // ---- what a test sets and reads

  std::map<std::string, std::string, WindowsPathOrder> files;
  PathSet folders;      // made ones; folders that hold a file are there too
  PathSet unreadable;   // there (held by another program), but reads fail
  PathSet readOnly;     // replacing or removing them fails
  PathSet undeletable;  // removing them fails
  int reads = 0;
  int replacements = 0;
  int appends = 0;
  int newFiles = 0;
  bool failReplace = false;  // also every write of a new file and every move
  bool failRemove = false;
  bool failAppend = false;
  bool failCopies = false;
  bool failMakeFolder = false;
  bool listable = true;  // false: ListFolder cannot list (gives null)
  std::vector<std::string> copies;          // targets, in call order
  std::vector<std::string> removeAttempts;  // in call order
  std::vector<std::string> listedFolders;   // of ListFileNames, in call order
  std::vector<std::string> listings;        // of ListFolder, in call order
  std::map<std::string, int> asked;         // how often each path's existence was asked, as spelt

 private:
  // A pattern in the last part exists when any entry of its folder matches.
  bool EntryExists(const std::string& path) override {
    ++asked[path];
    const std::string name = NameOf(path);
    if (name.find_first_of("*?") == std::string::npos) return files.count(path) > 0 || FolderExists(path);
    const std::string parent = ParentKey(path);
    const std::string pattern = AsciiLower(name);
    for (const auto& [file, bytes] : files) {
      if (ParentKey(file) == parent && NameMatches(pattern, AsciiLower(NameOf(file)))) return true;
    }
    return false;
  }

  void Record(const std::string& call) {
    if (_journal) _journal->Add(call);
  }
  // A file written by a rename takes the new name's spelling.
  void Place(const std::string& path, std::string bytes) {
    files.erase(path);
    files[path] = std::move(bytes);
    Made(path);
  }
  // Remembers when the file was made, for the listings' order.
  void Made(const std::string& path) {
    const std::string key = WindowsPathKey(path);
    if (std::find(_madeOrder.begin(), _madeOrder.end(), key) == _madeOrder.end()) _madeOrder.push_back(key);
  }
  // The files directly in the folder, in the order they were made.
  std::vector<std::string> FilesIn(const std::string& folder) const {
    const std::string key = WindowsPathKey(folder);
    std::vector<std::pair<size_t, std::string>> found;
    for (const auto& [path, bytes] : files) {
      if (ParentKey(path) != key) continue;
      const auto made = std::find(_madeOrder.begin(), _madeOrder.end(), WindowsPathKey(path));
      found.emplace_back(static_cast<size_t>(made - _madeOrder.begin()), path);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    for (auto& entry : found) paths.push_back(std::move(entry.second));
    return paths;
  }
  // A name without a folder lies in the current one, which is there.
  bool FolderOfExists(const std::string& path) const {
    const std::string parent = ParentKey(path);
    return parent.empty() || FolderExists(parent);
  }
  static std::string ParentKey(const std::string& path) {
    const std::string key = WindowsPathKey(path);
    // The last separator that is not the second byte of a GBK character.
    size_t slash = std::string::npos;
    for (size_t i = 0; i < key.size(); i += GbkCharLength(key, i)) {
      if (key[i] == '\\') slash = i;
    }
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
  }
  // The last part as it is spelt, without trailing dots and blanks.
  static std::string NameOf(const std::string& path) {
    std::string last;
    for (size_t i = 0; i < path.size(); ++i) {
      if (IsGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
        last += path[i];
        last += path[++i];
      } else if (path[i] == '\\' || path[i] == '/') {
        if (i + 1 < path.size()) last.clear();
      } else {
        last += path[i];
      }
    }
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    return last;
  }

  void Forget(const std::string& path) {
    const auto made = std::find(_madeOrder.begin(), _madeOrder.end(), WindowsPathKey(path));
    if (made != _madeOrder.end()) _madeOrder.erase(made);
  }

  CallJournal* _journal = nullptr;
  std::vector<std::string> _madeOrder;  // keys
};

}  // namespace qom::fakes
