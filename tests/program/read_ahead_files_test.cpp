// The start-up's files read ahead: each handed out once as the disk held it,
// and never what a change since has made stale.
#include "program/read_ahead_files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

TEST(ReadAheadFiles, HandsOutEachFileOnceAsReadThenAsTheDiskHoldsIt) {
  MemoryFileSystem disk;
  disk.files["C:\\a"] = "a";
  disk.unreadable.insert("C:\\held");
  ReadAheadFiles files(disk);
  files.ReadAhead({"C:\\a", "C:\\missing", "C:\\held"});
  std::string bytes;
  EXPECT_EQ(files.ReadFileBytes("C:\\missing", bytes), FileRead::Missing);
  EXPECT_EQ(files.ReadFileBytes("C:\\held", bytes), FileRead::Unreadable);
  EXPECT_EQ(files.ReadFileBytes("C:\\a", bytes), FileRead::Read);
  EXPECT_EQ(bytes, "a");
  // Taken after all three were handed out, so a count of 3 means the missing and the unreadable
  // result were remembered too, without going back to the disk.
  const int reads = disk.reads;
  EXPECT_EQ(reads, 3) << "each file read once, ahead";
  // Changed on the disk directly, which `files` cannot notice. The new bytes arrive because the
  // first read used up the stored copy.
  disk.files["C:\\a"] = "changed by another program";
  EXPECT_EQ(files.ReadFileBytes("C:\\a", bytes), FileRead::Read);
  EXPECT_EQ(bytes, "changed by another program") << "handed out once only";
  EXPECT_EQ(disk.reads, reads + 1);
}

// Each kind of change of a file read ahead: the next read is the disk's.
TEST(ReadAheadFiles, AChangeOfAFileReadAheadDropsWhatWasRead) {
  const struct {
    const char* what;
    void (*change)(FileSystem&);
    const char* after;
  } cases[] = {
      {"replaced", [](FileSystem& f) { f.ReplaceFileAtomically("C:\\a", "new"); }, "new"},
      {"written afresh", [](FileSystem& f) { f.WriteNewFile("C:\\a", "new"); }, "new"},
      {"appended to", [](FileSystem& f) { f.AppendToFile("C:\\a", "+"); }, "old+"},
      {"moved over", [](FileSystem& f) { f.MoveReplacing("C:\\a.new", "C:\\a"); }, "moved"},
      {"removed", [](FileSystem& f) { f.RemoveFile("C:\\a"); }, ""},
  };
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.files["C:\\a"] = "old";
    disk.files["C:\\a.new"] = "moved";
    ReadAheadFiles files(disk);
    files.ReadAhead({"C:\\a"});
    // The change goes through `files`, not `disk`, as that is how the stored copy comes to be
    // dropped.
    c.change(files);
    std::string bytes;
    // The result is not checked, as it differs for the removed file. `bytes` starts empty, which
    // is what that row expects.
    files.ReadFileBytes("C:\\a", bytes);
    EXPECT_EQ(bytes, c.after) << c.what;
  }
}

TEST(ReadAheadFiles, WhatTheStartUpDidNotTakeIsReadAgain) {
  MemoryFileSystem disk;
  disk.files["C:\\a"] = "old";
  ReadAheadFiles files(disk);
  files.ReadAhead({"C:\\a"});
  // Needed before the direct change below: the copy read ahead would otherwise still be handed out
  // as `old`.
  files.DropUnread();
  disk.files["C:\\a"] = "new";
  std::string bytes;
  files.ReadFileBytes("C:\\a", bytes);
  EXPECT_EQ(bytes, "new");
}

}  // namespace
}  // namespace qom
