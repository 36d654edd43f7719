// Where a task's music really is. Paths are stored whole, so a program
// folder that was moved or copied leaves every task naming the old
// folder's sound library; the same file is then in this copy's own one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qom {

// A file-system search for the path finds an entry.
using PathExistsCheck = std::function<bool(const std::string& path)>;

// The stored path when it exists. Otherwise, when it names a file directly
// in a folder ending in "QOMdata\sound" (any letter case) and ownLibrary
// holds a file of that name: ownLibrary + "\" + the name. Else the stored
// path, unchanged.
std::string ResolveMusicPath(const std::string& stored, std::string_view ownLibrary, const PathExistsCheck& exists);

// The same path, and whether it exists, from the tests made to find it
// (so that a caller needing both tests no path twice).
struct MusicLocation {
  std::string path;
  bool exists = false;
};
MusicLocation LocateMusic(const std::string& stored, std::string_view ownLibrary, const PathExistsCheck& exists);

// The last part of a path, after its last "\" or "/".
std::string_view MusicFileName(std::string_view path);

// path is a file directly in libraryFolder (given with or without its closing
// backslash), compared as Windows compares ASCII letters: no further folder,
// no ".." or "." name, no character that Windows file names cannot hold (so
// no second separator, stream or pattern). The one rule for what may be
// deleted from the library and what needs no copy into it.
bool IsInsideSoundLibrary(std::string_view path, std::string_view libraryFolder);

// Both name the same file name as Windows reads names: ASCII letters in any
// case, trailing dots and blanks ignored. An empty name matches nothing.
bool SameFileName(std::string_view a, std::string_view b);

// A name Windows can create and that no further path rule rewrites: no
// separator, stream, pattern or control character, no trailing dot or blank.
bool IsPlainFileName(std::string_view name);

}  // namespace qom
