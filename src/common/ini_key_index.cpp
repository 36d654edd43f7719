#include "common/ini_key_index.h"

#include <string>

#include "common/text.h"

namespace qom {
namespace {

// Section and key names match without regard to the case of ASCII letters,
// folded byte by byte as it happens: a letter is folded only where a
// character starts. Folding twice folds nothing more, so a folded name
// hashes and compares as the name it came from.
template <typename Visit>
void ForEachFoldedByte(std::string_view s, Visit visit) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = GbkCharLength(s, i);
    const char c = s[i];
    visit(AsciiLowerChar(c));
    if (n == 2) visit(s[i + 1]);
    i += n;
  }
}

}  // namespace

// FNV-1a; names like "17" and "18" differ only in low bits.
uint32_t FoldedIniNameHash(std::string_view s) {
  uint64_t h = 14695981039346656037ULL;
  ForEachFoldedByte(s, [&](char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL; });
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

bool IniNameFoldsTo(std::string_view name, std::string_view folded) {
  if (name.size() != folded.size()) return false;
  size_t i = 0;
  bool same = true;
  ForEachFoldedByte(name, [&](char c) { same = same && c == folded[i++]; });
  return same;
}

bool IniNamesFoldAlike(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::string folded;
  folded.reserve(b.size());
  ForEachFoldedByte(b, [&](char c) { folded += c; });
  return IniNameFoldsTo(a, folded);
}

void IniKeyIndex::Reserve(size_t keys) {
  if (keys <= _slots.size() / 2) return;
  size_t size = 16;
  while (size / 2 < keys) size *= 2;
  if (size <= _slots.size()) return;
  std::vector<Slot> slots(size);
  for (const Slot& slot : _slots) {
    if (slot.line == kNoLine) continue;
    size_t at = slot.hash & (size - 1);
    while (slots[at].line != kNoLine) at = (at + 1) & (size - 1);
    slots[at] = slot;
  }
  _slots = std::move(slots);
}

void IniKeyIndex::Clear() {
  _slots.clear();
  _count = 0;
}

}  // namespace qom
