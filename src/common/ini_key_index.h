// The first key line of each folded name in a section of an INI document,
// found by hashing: open addressing over line numbers, the names read from
// the lines themselves, so that indexing a table's worth of keys copies no
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qom {

// FNV-1a over the bytes of the name folded as the INI reader folds it (ASCII
// letters where a character starts), its high bits then mixed into the low
// ones that pick a slot.
uint32_t FoldedIniNameHash(std::string_view name);
// Whether the name, folded, is folded.
bool IniNameFoldsTo(std::string_view name, std::string_view folded);
// Whether the two names fold to the same.
bool IniNamesFoldAlike(std::string_view a, std::string_view b);

class IniKeyIndex {
 public:
  // A section of 2^32 lines would take hundreds of gigabytes to hold.
  static constexpr uint32_t kNoLine = UINT32_MAX;

  // Room for this many keys with the index at most half full.
  void Reserve(size_t keys);
  size_t Count() const { return _count; }

  // The line of the first key of the name; nameOf(line) gives a line's
  // name as the file spells it.
  template <typename NameOf>
  size_t Find(std::string_view foldedName, NameOf nameOf) const {
    if (_slots.empty()) return kNoLine;
    const size_t mask = _slots.size() - 1;
    const uint32_t hash = FoldedIniNameHash(foldedName);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = _slots[at];
      if (slot.line == kNoLine) return kNoLine;
      if (slot.hash == hash && IniNameFoldsTo(nameOf(slot.line), foldedName)) return slot.line;
    }
  }

  // The key line becomes the one its name finds, unless a line already
  // indexed has the name. Returns whether it did.
  template <typename NameOf>
  bool Add(std::string_view name, size_t line, NameOf nameOf) {
    Reserve(_count + 1);
    const size_t mask = _slots.size() - 1;
    const uint32_t hash = FoldedIniNameHash(name);
    size_t at = hash & mask;
    for (; _slots[at].line != kNoLine; at = (at + 1) & mask) {
      const Slot& slot = _slots[at];
      if (slot.hash == hash && IniNamesFoldAlike(name, nameOf(slot.line))) return false;
    }
    _slots[at] = {hash, static_cast<uint32_t>(line)};
    ++_count;
    return true;
  }

  void Clear();

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t line = kNoLine;
  };
  std::vector<Slot> _slots;  // empty or a power of two long, at most half full
  size_t _count = 0;
};

}  // namespace qom
