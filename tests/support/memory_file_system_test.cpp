// The in-memory file system keeps Windows' rules of names (the same table
// holds FileSystemWin to them under Wine), and its switches make the steps
// fail that the save tests stop at.
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include "support/call_journal.h"
#include "support/file_system_rules.h"

namespace qom::fakes {
namespace {

TEST(MemoryFileSystem, NamesFilesAsWindowsDoes) {
  for (const FileSystemRule& rule : FileSystemRules()) {
    SCOPED_TRACE(rule.what);
    // A fresh file system for each rule keeps what one rule leaves behind from deciding the next;
    // the trace above names the rule when an expectation inside check fails.
    MemoryFileSystem files;
    files.AddFolder("C:\\qom");
    rule.check(files, "C:\\qom");
  }
}

TEST(MemoryFileSystem, AnyDriveIsThereAndAFileSetByTheTestBringsItsFolders) {
  MemoryFileSystem files;
  EXPECT_TRUE(files.ReplaceFileAtomically("D:\\任务表.csv", "x"));
  // Writing to the map goes past the calls, yet the folder of the entry then exists. Its sibling
  // sound was never brought in, so WriteNewFile is refused there.
  files.files["C:\\铃\\QOMdata\\qomin2.ebb"] = "rows";
  EXPECT_TRUE(files.Exists("c:\\铃\\qomdata"));
  EXPECT_TRUE(files.WriteNewFile("C:\\铃\\QOMdata\\qomin3.ini", "x"));
  EXPECT_FALSE(files.WriteNewFile("C:\\铃\\sound\\a.mp3", "x"));
  // The map's own order compares paths by Windows' rules, so a key with other slashes and another
  // case finds the same entry.
  EXPECT_EQ(files.files.count("C:/铃/qomdata/QOMIN2.EBB"), 1u);
}

// Each switch fails its steps and leaves the disk as it was, and the
// journal names every change in order.
TEST(MemoryFileSystem, SwitchesFailTheirStepsAndTheJournalNamesEachChange) {
  CallJournal journal;
  MemoryFileSystem files(journal);
  files.AddFolder("C:\\qom");
  files.files["C:\\qom\\a"] = "a";
  files.failReplace = true;
  EXPECT_FALSE(files.ReplaceFileAtomically("C:\\qom\\a", "x"));
  EXPECT_FALSE(files.WriteNewFile("C:\\qom\\b", "x"));
  EXPECT_FALSE(files.MoveReplacing("C:\\qom\\a", "C:\\qom\\b"));
  // One switch fails all three calls above. It is cleared before the append, so that AppendToFile
  // can only fail by its own switch.
  files.failReplace = false;
  files.failAppend = true;
  EXPECT_FALSE(files.AppendToFile("C:\\qom\\a", "x"));
  files.failRemove = true;
  EXPECT_FALSE(files.RemoveFile("C:\\qom\\a"));
  files.failCopies = true;
  EXPECT_FALSE(files.CopyReplacing("C:\\qom\\a", "C:\\qom\\c"));
  files.failMakeFolder = true;
  EXPECT_FALSE(files.MakeFolder("C:\\qom\\d"));
  files.readOnly.insert("C:\\QOM\\A");
  // With failRemove off again, the removal below can fail only because the file is read-only. The
  // set was given the path in capitals and still matches.
  files.failRemove = false;
  EXPECT_FALSE(files.MayReplace("C:\\qom\\a"));
  EXPECT_FALSE(files.RemoveFile("c:\\qom\\a"));
  files.unreadable.insert("C:\\qom\\a");
  std::string bytes;
  EXPECT_EQ(files.ReadFileBytes("C:\\qom\\a", bytes), FileRead::Unreadable);
  EXPECT_FALSE(files.OpenForReading("C:\\qom\\a"));
  EXPECT_EQ(files.files, (std::map<std::string, std::string, WindowsPathOrder>{{"C:\\qom\\a", "a"}}));
  // Failed attempts are journaled too, with the path as the caller spelled it: the last removal
  // keeps its small c:. The reads, MayReplace and the test's direct changes to the maps leave no
  // entry.
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{
                                   Call("ReplaceFileAtomically", "C:\\qom\\a"),
                                   Call("WriteNewFile", "C:\\qom\\b"),
                                   Call("MoveReplacing", "C:\\qom\\a", "C:\\qom\\b"),
                                   Call("AppendToFile", "C:\\qom\\a"),
                                   RemoveCall("C:\\qom\\a"),
                                   CopyCall("C:\\qom\\a", "C:\\qom\\c"),
                                   Call("MakeFolder", "C:\\qom\\d"),
                                   RemoveCall("c:\\qom\\a"),
                               }));
}

}  // namespace
}  // namespace qom::fakes
