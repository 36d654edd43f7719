// An in-memory file system that looks up paths as Windows does: "/" as "\",
// "." and ".." resolved, trailing dots and blanks ignored, ASCII letters in
// any case. Entries are listed in the order they were made.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/command_ports.h"
#include "common/text.h"
#include "support/call_journal.h"

namespace qom::fakes {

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
  // The header takes 4 of the 417 bytes, which leaves 413 for text. Longer text is cut and shorter
  // text is padded by resize, so both copies of the frame keep their exact length; texts that
  // differ only after byte 413 give equal content.
  std::string frame = "\xFF\xFB\x90\x64";
  frame += text.substr(0, 413);
  frame.resize(417, '\x55');
  return frame + frame;
}

// Paths are compared by the result of Key, so different spellings reach the same entry. Copies,
// removals and listings are journaled before anything is checked, so failed attempts show up too;
// OpenForReading and EntryExists leave no trace in the journal. The journal is held by reference
// and must outlive this object.
class FakeFiles : public CommandFiles {
  // A copy of a file's content, read as the file would be.
  class HeldBytes final : public ByteSource {
   public:
    explicit HeldBytes(std::string bytes) : _bytes(std::move(bytes)), _source(_bytes) {}
    size_t Read(uint8_t* buffer, size_t size) override { return _source.Read(buffer, size); }
    std::optional<uint64_t> Size() const override { return _source.Size(); }
    bool Seek(uint64_t offset) override { return _source.Seek(offset); }

   private:
    // Must stay declared before _source: members are initialised in declaration order, and _source
    // is built from _bytes, not from the parameter that was moved from.
    const std::string _bytes;
    MemoryByteSource _source;
  };

 public:
  explicit FakeFiles(CallJournal& journal) : _journal(journal) {}

  // Neither parents nor duplicates are checked here. A test has to add the folder of a copy target
  // itself, and of two entries with the same key Find sees only the first.
  void AddFolder(const std::string& path) { _entries.push_back({path, Key(path), "", true}); }
  void AddFile(const std::string& path, const std::string& content = "") {
    _entries.push_back({path, Key(path), content, false});
  }
  bool HasFile(const std::string& path) const {
    const Entry* entry = Find(path);
    return entry && !entry->folder;
  }
  std::string Content(const std::string& path) const {
    const Entry* entry = Find(path);
    // A missing file and an empty one both give an empty string; HasFile tells them apart.
    return entry ? entry->content : std::string();
  }
  // Names of the files directly in folder, in listing order.
  std::vector<std::string> FileNamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const Entry& entry : _entries) {
      if (!entry.folder && Parent(entry.key) == Key(folder)) names.push_back(NamePart(entry.path));
    }
    return names;
  }

  bool CopyReplacing(const std::string& source, const std::string& target) override {
    _journal.Add(CopyCall(source, target));
    copies.push_back(target);
    const Entry* from = Find(source);
    // The target's folder must already be an entry, since a copy does not create folders.
    const Entry* folder = Find(ParentPath(target));
    if (failCopies || !from || from->folder || !folder || !folder->folder) return false;
    // Taken out before AddFile, which may grow _entries and move its elements, leaving from
    // dangling.
    const std::string content = from->content;
    if (Entry* existing = Find(target)) {
      if (existing->folder) return false;
      // Overwriting keeps the entry's place in the listing order and the spelling of its stored
      // path.
      existing->content = content;
      return true;
    }
    AddFile(target, content);
    return true;
  }

  bool RemoveFile(const std::string& path) override {
    _journal.Add(RemoveCall(path));
    removeAttempts.push_back(path);
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
      if (it->key != Key(path)) continue;
      // The first entry with the key decides: a folder or a path marked by MakeUndeletable stays
      // and the call fails.
      if (it->folder || undeletable.count(it->key)) return false;
      _entries.erase(it);
      return true;
    }
    return false;
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    const Entry* entry = Find(path);
    if (!entry || entry->folder) return nullptr;
    // The reader gets its own copy of the content, so it can still be read after the entry is
    // overwritten or removed.
    return std::make_unique<HeldBytes>(entry->content);
  }

  void ListFileNames(const std::string& folder, const std::string& pattern,
                     const std::function<bool(const std::string& name)>& onFile) override {
    _journal.Add(ListCall(folder, pattern));
    listedFolders.push_back(folder);
    // A copy: handlers that run during the listing may change the entries.
    const std::vector<Entry> entries = _entries;
    for (const Entry& entry : entries) {
      if (entry.folder || Parent(entry.key) != Key(folder)) continue;
      const std::string name = NamePart(entry.path);
      // Both sides are lowered for the match only; onFile receives the name in its stored
      // spelling.
      if (!Matches(AsciiLower(pattern), AsciiLower(name))) continue;
      // A false result from onFile ends the listing early.
      if (!onFile(name)) return;
    }
  }

  std::string RunDirectory() override { return runDirectory; }

  // Stores the key, so the file need not exist yet. Only RemoveFile consults the set;
  // CopyReplacing can still overwrite such a file.
  void MakeUndeletable(const std::string& path) { undeletable.insert(Key(path)); }

  std::string runDirectory = "C:\\qom";
  bool failCopies = false;
  std::vector<std::string> copies;          // targets, in call order
  std::vector<std::string> removeAttempts;  // in call order
  std::vector<std::string> listedFolders;

 private:
  struct Entry {
    std::string path, key, content;
    bool folder;
  };

  // A pattern in the last part exists when any entry of its folder matches.
  bool EntryExists(const std::string& path) override {
    const std::string name = NamePart(path);
    // Without a wildcard a folder counts as existing just as a file does, and the wildcard loop
    // below includes folders too, unlike ListFileNames.
    if (name.find_first_of("*?") == std::string::npos) return Find(path) != nullptr;
    for (const Entry& entry : _entries) {
      if (Parent(entry.key) == Key(ParentPath(path)) && Matches(AsciiLower(name), NamePart(entry.key))) {
        return true;
      }
    }
    return false;
  }

  // The form in which paths are compared. For example "C:/Qom/x/../A.mp3." gets backslashes, loses
  // x to the ".." and the dot at the end, and becomes "c:\qom\a.mp3".
  static std::string Key(std::string_view path) {
    std::string slashes(path);
    for (size_t i = 0; i < slashes.size(); ++i) {
      if (IsGbkLeadByte(static_cast<unsigned char>(slashes[i]))) {
        // Steps over the second byte of a two-byte character, so that it is never taken for a
        // separator.
        ++i;
      } else if (slashes[i] == '/') {
        slashes[i] = '\\';
      }
    }
    std::vector<std::string> kept;
    for (std::string part : SplitGbk(slashes, '\\')) {
      // Tested before the trimming below, which would reduce ".." to nothing and lose the step up.
      if (part == "..") {
        // The first part is never popped, so "C:\..\a" stays on its drive and gives "c:\a".
        if (kept.size() > 1) kept.pop_back();
        continue;
      }
      while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
      // Drops a "." part, trimmed to nothing above, and the empty parts left by doubled or
      // trailing separators.
      if (!part.empty()) kept.push_back(part);
    }
    std::string key;
    for (const std::string& part : kept) key += (key.empty() ? "" : "\\") + AsciiLower(part);
    return key;
  }
  static std::string Parent(const std::string& key) {
    const std::vector<std::string> parts = SplitGbk(key, '\\');
    std::string parent;
    // Stops before the last part: "c:\qom\a.mp3" gives "c:\qom", and a lone "c:" gives an empty
    // string.
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent += (i ? "\\" : "") + parts[i];
    return parent;
  }
  static std::string ParentPath(const std::string& path) {
    std::vector<std::string> parts = SplitGbk(path, '\\');
    parts.pop_back();
    std::string parent;
    for (size_t i = 0; i < parts.size(); ++i) parent += (i ? "\\" : "") + parts[i];
    return parent;
  }
  static std::string NamePart(const std::string& path) { return SplitGbk(path, '\\').back(); }
  // "*" and "?" on bytes; enough for the patterns of the commands.
  static bool Matches(std::string_view pattern, std::string_view name) {
    // Matches names without a dot as well, as Windows does; the general rules below would demand
    // one.
    if (pattern == "*.*") return true;
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
      // Tries each length the star could cover, from nothing to the whole name. With "*.mp3" and
      // "a.mp3", skip 0 fails on "a" against "." and skip 1 matches.
      for (size_t skip = 0; skip <= name.size(); ++skip) {
        if (Matches(pattern.substr(1), name.substr(skip))) return true;
      }
      return false;
    }
    // The emptiness test must come first, because name[0] and name.substr(1) need at least one
    // byte.
    return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) &&
           Matches(pattern.substr(1), name.substr(1));
  }

  const Entry* Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    for (const Entry& entry : _entries) {
      if (entry.key == Key(path)) return &entry;
    }
    return nullptr;
  }
  Entry* Find(const std::string& path) {
    // Shares the const lookup; the cast is valid because this object is not const here. The
    // pointer holds only until _entries grows or loses an entry.
    return const_cast<Entry*>(static_cast<const FakeFiles*>(this)->Find(path));
  }

  CallJournal& _journal;
  std::vector<Entry> _entries;
  std::set<std::string> undeletable;
};

}  // namespace qom::fakes
