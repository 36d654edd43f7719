/*
 * Answers whether paths exist from a cache of earlier answers, then from a folder's listing, and
 * only then by asking for the single path. Paths that cannot be split into folder and name always
 * take the last way.
 */
#include "program/path_existence.h"

#include "common/text.h"

namespace qom {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::optional<FolderAndName> ListableParts(std::string_view path) {
  if (path.size() < 4 || !IsAsciiLetter(path[0]) || path[1] != ':' || !IsSeparator(path[2])) return std::nullopt;
  size_t lastSeparator = 2;
  // Steps by whole GBK characters, because a trail byte can equal a backslash or '|'.
  for (size_t i = 3; i < path.size(); i += GbkCharLength(path, i)) {
    const char c = path[i];
    if (c == '*' || c == '?' || c == '<' || c == '>' || c == '"' || c == '|' || c == ':') return std::nullopt;
    if (IsSeparator(c)) lastSeparator = i;
  }
  const std::string_view name = path.substr(lastSeparator + 1);
  if (name.empty() || name.back() == '.' || name.back() == ' ') return std::nullopt;
  // "C:\" itself is the root's folder text; every other folder loses its separator.
  const std::string_view folder = path.substr(0, lastSeparator == 2 ? 3 : lastSeparator);
  return FolderAndName{folder, name};
}

bool PathExistenceCache::Exists(const std::string& path) {
  // The first answer stays for the cache's life, so a file created or removed later goes
  // unnoticed.
  const auto [it, added] = _known.try_emplace(path, false);
  if (added) it->second = Ask(path);
  return it->second;
}

bool PathExistenceCache::Ask(const std::string& path) {
  const std::optional<FolderAndName> parts = ListableParts(path);
  if (!parts || !_ports.listFolder) return _ports.exists(path);
  Folder& folder = _folders[std::string(parts->folder)];
  // The first 32 distinct paths of a folder are asked for singly; the 33rd lists it. The tried
  // flag keeps a failed listing from being repeated.
  if (!folder.names && !folder.tried && ++folder.asked > kNamesBeforeListing) {
    folder.tried = true;
    folder.names = _ports.listFolder(std::string(parts->folder));
  }
  if (folder.names) return folder.names->Holds(parts->name);
  return _ports.exists(path);
}

}  // namespace qom
