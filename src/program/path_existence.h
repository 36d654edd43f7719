// Whether files are there, for a start-up that may ask about 100,000 of
// them: each distinct path is asked for once, and a folder asked about for
// many names is listed once instead of asked about name by name.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/file_system.h"

namespace qom {

struct PathExistencePorts {
  // One path, as a file-system search finds it (a folder counts).
  std::function<bool(const std::string& path)> exists;
  // The folder's entries (see FileSystem::ListFolder): none for a folder that is not there; null when
  // it cannot be listed (its paths are then asked for one by one).
  std::function<std::unique_ptr<FolderNames>(const std::string& folder)> listFolder;
};

// A path whose answer a listing of its folder gives exactly: an absolute
// path on a drive ("C:\..."), ending in a name that the file system takes
// as it is written (no pattern characters, no stream, no trailing dot or
// blank, which Windows would strip). Both parts in GBK.
struct FolderAndName {
  std::string_view folder;
  std::string_view name;
};
std::optional<FolderAndName> ListableParts(std::string_view path);

class PathExistenceCache {
 public:
  // Names asked for in one folder before it is listed: a table of a few
  // dozen tasks costs no listing.
  static constexpr size_t kNamesBeforeListing = 32;

  explicit PathExistenceCache(PathExistencePorts ports) : _ports(std::move(ports)) {}
  bool Exists(const std::string& path);

 private:
  struct Folder {
    size_t asked = 0;
    bool tried = false;
    std::unique_ptr<FolderNames> names;
  };
  bool Ask(const std::string& path);

  PathExistencePorts _ports;
  std::unordered_map<std::string, bool> _known;
  std::unordered_map<std::string, Folder> _folders;
};

}  // namespace qom
