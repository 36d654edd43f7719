/*
 * Works on stored music paths and file names as GBK text, stepping from character to character so
 * that a second byte equal to "\" is not taken for a separator. LocateMusic tries the stored path
 * first, then the same file name in the own library; the disk is asked only through the exists
 * function passed in.
 */
#include "tasks/music_path.h"

#include <vector>

#include "common/text.h"

namespace qom {
namespace {

bool IsSeparator(std::string_view text, size_t i) {
  return GbkCharLength(text, i) == 1 && (text[i] == '\\' || text[i] == '/');
}

// The last byte alone cannot tell a separator from the second half of a character, so the walk
// starts at the front.
bool EndsWithSeparator(std::string_view text) {
  bool last = false;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) last = IsSeparator(text, i);
  return last;
}

// The parts between separators; a second byte that looks like "\" is no separator.
std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
    if (!IsSeparator(path, i)) continue;
    parts.push_back(path.substr(begin, i - begin));
    begin = i + 1;
  }
  // Pushed even when empty, so the result has at least one part and back() is valid on it.
  parts.push_back(path.substr(begin));
  return parts;
}

std::string_view WithoutTrailingDotsAndBlanks(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

}  // namespace

bool IsInsideSoundLibrary(std::string_view path, std::string_view libraryFolder) {
  if (libraryFolder.empty()) return false;
  std::string prefix(libraryFolder);
  if (!EndsWithBackslash(prefix)) prefix.push_back('\\');
  // The closing backslash in prefix keeps a folder such as "sound2" from matching "sound".
  if (path.size() <= prefix.size() || !EqualsAsciiNoCase(path.substr(0, prefix.size()), prefix)) {
    return false;
  }
  return IsPlainFileName(path.substr(prefix.size()));
}

MusicLocation LocateMusic(const std::string& stored, std::string_view ownLibrary, const PathExistsCheck& exists) {
  if (stored.empty()) return {stored, false};
  if (exists(stored)) return {stored, true};
  if (ownLibrary.empty()) return {stored, false};
  const std::vector<std::string_view> parts = PathParts(stored);
  if (parts.size() < 3) return {stored, false};
  const std::string_view name = parts.back();
  // The name must be plain because it is appended to the own library's folder, which a name like
  // ".." would lead out of.
  if (!EqualsAsciiNoCase(parts[parts.size() - 2], "sound") || !EqualsAsciiNoCase(parts[parts.size() - 3], "QOMdata") ||
      !IsPlainFileName(name)) {
    return {stored, false};
  }
  std::string own(ownLibrary);
  if (!EndsWithSeparator(own)) own.push_back('\\');
  own.append(name);
  if (exists(own)) return {std::move(own), true};
  return {stored, false};
}

std::string ResolveMusicPath(const std::string& stored, std::string_view ownLibrary, const PathExistsCheck& exists) {
  return LocateMusic(stored, ownLibrary, exists).path;
}

std::string_view MusicFileName(std::string_view path) {
  size_t begin = 0;
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
    if (IsSeparator(path, i)) begin = i + 1;
  }
  return path.substr(begin);
}

bool SameFileName(std::string_view a, std::string_view b) {
  a = WithoutTrailingDotsAndBlanks(a);
  b = WithoutTrailingDotsAndBlanks(b);
  // A name of dots and blanks alone is empty by now and matches nothing, not even itself.
  return !a.empty() && EqualsAsciiNoCase(a, b);
}

bool IsPlainFileName(std::string_view name) {
  // Testing the last byte is enough: a GBK second byte is 0x40 or higher, so it is never a dot or
  // blank.
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (size_t i = 0; i < name.size(); i += GbkCharLength(name, i)) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (GbkCharLength(name, i) == 2) continue;
    if (IsGbkLeadByte(c)) return false;  // cut double-byte character
    if (c < 0x20) return false;
    for (const char invalid : std::string_view("<>:\"/\\|?*")) {
      if (c == static_cast<unsigned char>(invalid)) return false;
    }
  }
  return true;
}

}  // namespace qom
