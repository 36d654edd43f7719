#include "tasks/music_name.h"

#include "common/text.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

constexpr size_t kImportStampLength = 14;  // YYYYMMDDHHMMSS

// The folder part of path without its last separator, as a name.
std::string_view ParentName(std::string_view folder) {
  if (folder.empty()) return folder;
  return MusicFileName(folder.substr(0, folder.size() - 1));
}

bool InSoundLibrary(std::string_view path, std::string_view name) {
  const std::string_view folder = path.substr(0, path.size() - name.size());  // with its separator
  if (folder.empty()) return false;
  const std::string_view sound = ParentName(folder);
  if (!EqualsAsciiNoCase(sound, "sound")) return false;
  const std::string_view data = ParentName(folder.substr(0, folder.size() - sound.size() - 1));
  return EqualsAsciiNoCase(data, "QOMdata");
}

}  // namespace

std::string ChosenMusicName(std::string_view path) {
  const std::string_view name = MusicFileName(path);
  if (name.size() <= kImportStampLength || !InSoundLibrary(path, name)) return std::string(name);
  for (size_t i = 0; i < kImportStampLength; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::string(name);
  }
  const std::string_view own = name.substr(kImportStampLength);
  if (own.front() == '.') return std::string(name);  // the stamp is the file's own name
  return std::string(own);
}

}  // namespace qom
