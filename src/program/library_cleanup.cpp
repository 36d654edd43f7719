#include "program/library_cleanup.h"

#include <cstdint>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

// The comparison key of SamePathForWindows.
std::string PathKey(std::string_view path) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
    const size_t length = GbkCharLength(path, i);
    if (length == 1 && (path[i] == '\\' || path[i] == '/')) {
      parts.emplace_back();
    } else {
      parts.back().append(path.substr(i, length));
    }
  }
  // The first part is the drive (or empty for a rooted or network path).
  std::vector<std::string> kept;
  for (size_t p = 1; p < parts.size(); ++p) {
    std::string part = parts[p];
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (!part.empty()) kept.push_back(std::move(part));
  }
  std::string key = parts.front();
  for (const std::string& part : kept) key.append("\\").append(part);
  return AsciiLower(key);
}

// Kept when the path occurs in the list in any letter case (a task naming a
// longer path that starts with it keeps it too), or when a task names the
// same file in another spelling, or a file of the same name anywhere: after
// the program folder was moved or copied, the tasks still name the old
// folder's library, and this library's file is the one they play.
bool NamedByTask(const std::string& path, const std::string& lowerPathList, const TaskRows& rows) {
  if (FindGbk(lowerPathList, AsciiLower(path)) != std::string_view::npos) return true;
  const std::string_view name = MusicFileName(path);
  for (const TaskRow& row : rows) {
    const std::string& music = row.Cell(Column::MusicPath);
    if (SamePathForWindows(music, path) || SameFileName(MusicFileName(music), name)) return true;
  }
  return false;
}

}  // namespace

bool SamePathForWindows(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && PathKey(a) == PathKey(b);
}

std::string MusicPathList(const TaskRows& rows) {
  std::string list;
  for (const TaskRow& row : rows) list.append(row.Cell(Column::MusicPath)).append("\r\n");
  return list;
}

LibraryCleanup::LibraryCleanup(TaskTable& table, FileSystem& files, std::string runDirectory, MessagePump& pump,
                               WindowPrompts& prompts)
    : _table(table), _files(files), _library(DataPaths::For(runDirectory).soundLibrary), _pump(pump), _prompts(prompts) {}

// Every file is listed before the first deletion. The listing dispatches
// the window's messages, so the task names are read only after it: a task
// saved meanwhile keeps its file. If the window was closed meanwhile,
// nothing is deleted and no box is shown: the program is ending.
void LibraryCleanup::CleanSoundLibrary() {
  if (_running) return;
  _running = true;
  struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
  } clearOnExit{_running};

  const std::string& library = _library;
  const FolderListing listing = ListFolderFiles(library, "*.*");
  if (listing.windowClosing) return;

  const std::shared_ptr<const TaskRows> shared = _table.SharedRows();
  const TaskRows& rows = *shared;
  const std::string lowerPathList = AsciiLower(MusicPathList(rows));
  int32_t removed = 0;
  for (const std::string& path : listing.paths) {
    if (NamedByTask(path, lowerPathList, rows) || !IsInsideSoundLibrary(path, library)) continue;
    _files.RemoveFile(path);
    ++removed;  // counted whether or not the file system let it go
  }
  const auto total = static_cast<int32_t>(listing.paths.size());
  _prompts.ShowMessageBox("现共有：" + IntToText(total) + "个文件\r\n清理掉：" + IntToText(removed) + "个。",
                          "清理：", MessageBoxKind::Notice);
}

FolderListing LibraryCleanup::ListFolderFiles(std::string folder, const std::string& pattern) {
  if (!EndsWithBackslash(folder)) folder.push_back('\\');
  FolderListing listing;
  _files.ListFileNames(folder, pattern, [&](const std::string& name) {
    listing.paths.push_back(folder + name);
    if (_pump.PumpMessages()) return true;
    listing.windowClosing = true;
    return false;
  });
  return listing;
}

}  // namespace qom
