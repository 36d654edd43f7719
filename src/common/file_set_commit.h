// Several files of one folder replaced as one unit, so that a crash or a
// power cut leaves all of them old or all of them new. Each new content is
// written beside its file (the name and ".new"), flushed; then a commit
// record naming the files is put in place in one step; then each new file
// is moved over its file; then the record goes. Until the record is there,
// the old files are what counts; once it is there, the new ones are, and
// the next start finishes the moves. Other programs reading the files see
// the old or the new file of each, as before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace qom {

inline constexpr char kNewFileSuffix[] = ".new";

struct FileContent {
  std::string path;  // in the record's folder
  std::string bytes;
};

// Replaces the files together; the record is a path in their folder.
// Returns the paths that were not replaced, in the order given: all of them
// when any new file or the record could not be written (the old files stay
// and no new file is left), or those whose move failed once the record was
// there (the record then stays, and the next start moves them). A record
// left by an earlier save goes first. One file alone is replaced
// atomically without a record.
std::vector<std::string> ReplaceFilesTogether(FileSystem& fs, const std::string& recordPath,
                                              const std::vector<FileContent>& files);

// The record's bytes for the file names, and the names read back from a
// record (anything that is no name of a file in the folder is left out).
std::string CommitRecordBytes(const std::vector<std::string>& names);
std::vector<std::string> CommitRecordNames(std::string_view bytes);

// What the start-up found of a replacement that a crash cut short.
struct InterruptedCommit {
  bool recordFound = false;
  bool recordUnreadable = false;    // nothing was touched: which files are new is unknown
  std::vector<std::string> completed;  // the record's files, moved into place now or before
  std::vector<std::string> discarded;  // new files that no record named, removed
  std::vector<std::string> failed;     // files that could not be moved or removed
};

// Finishes or undoes an interrupted ReplaceFilesTogether over the given
// files (paths in the record's folder; no other file is touched): a record
// that is there has its files' new contents moved into place and is then
// removed; a new file that no record names is removed. A record that stays
// (a move failed) is tried again at the next start.
InterruptedCommit FinishInterruptedCommit(FileSystem& fs, const std::string& recordPath,
                                          const std::vector<std::string>& ownPaths);

}  // namespace qom
