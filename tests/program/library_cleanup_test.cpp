/*
 * Runs the sound library's clean-up against in-memory files, tasks and message boxes, and checks
 * which files go and what the user is told. A run lists the folder, pumping messages once per file
 * found, then compares the files with the music paths of the tasks, deletes those no task names
 * and shows one box with two counts. Because pumping lets other work in, several tests use the
 * pump's hook to click again, save a task or close the window in the middle of the listing. The
 * last tests call the folder listing and the path check directly.
 */
#include "program/library_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "fakes/command_world.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

using namespace fakes;

using Paths = std::vector<std::string>;

// An empty name gives the library folder with a closing backslash, which the listing tests use
// both as a folder and as a prefix.
std::string InLibrary(const std::string& name) { return std::string(kLibrary) + "\\" + name; }

// Builds the exact text of the closing box: first the number of files listed, then the number
// picked for deletion.
std::string Report(int total, int removed) {
  return "现共有：" + std::to_string(total) + "个文件\r\n清理掉：" + std::to_string(removed) + "个。";
}

// Five files less the two that tasks name leaves three to delete. The removals are expected in the
// order the files were added, c, e, b, so the clean-up must not sort them.
TEST(CleanSoundLibrary, DeletesTheFilesNoTaskNamesAndReportsTheCounts) {
  CommandWorld world;
  for (const char* name : {"c.mp3", "a.mp3", "e.mp3", "b.mp3", "d.mp3"}) world.AddLibraryFile(name);
  world.AddRow({"1", "8:0", "8:30", "0", InLibrary("a.mp3"), "100"});
  // A task without music protects nothing. Its empty path must not be taken as matching every
  // file, or c, e and b would stay.
  world.AddRow({"2", "9:0", "9:30", "0", "", "100"});
  world.AddRow({"3", "10:0", "10:30", "0", InLibrary("d.mp3"), "100"});

  world.cleanup.CleanSoundLibrary();

  EXPECT_EQ(world.files.removeAttempts, (Paths{InLibrary("c.mp3"), InLibrary("e.mp3"), InLibrary("b.mp3")}));
  EXPECT_EQ(world.files.FileNamesIn(kLibrary), (Paths{"a.mp3", "d.mp3"}));
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "现共有：5个文件\r\n清理掉：3个。");
  EXPECT_EQ(world.prompts.boxes[0].title, "清理：");
  EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::Notice);
  // The folder is listed once, with its closing backslash.
  EXPECT_EQ(world.files.listedFolders, Paths{std::string(kLibrary) + "\\"});
}

// Deleting while the listing is still going could disturb it, and a task saved during a later pump
// would come too late to protect its file. So every pump has to come before the first removal.
TEST(CleanSoundLibrary, ListsEveryFileBeforeTheFirstDeletion) {
  CommandWorld world;
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) world.AddLibraryFile(name);
  world.cleanup.CleanSoundLibrary();
  const std::vector<std::string> entries = world.journal.Entries();
  // Searching from the back finds the last pump, and base() turns that reverse iterator into a
  // forward one pointing just past it. The result is the index of the entry right after the last
  // pump, where the first removal must stand.
  const auto afterLastPump = std::find(entries.rbegin(), entries.rend(), PumpCall()).base() - entries.begin();
  EXPECT_EQ(world.pump.calls, 3);
  EXPECT_EQ(world.journal.IndexOf(RemoveCall(InLibrary("a.mp3"))), afterLastPump);
}

// Two kinds of match keep a file: its full path occurs in the stored path, ignoring letter case,
// or the stored path ends in the same file name, whatever its folder. The second covers a moved
// program folder, where deleting would lose a sound still in use. The name must match whole, so
// old-ring.mp3 does not protect ring.mp3.
TEST(CleanSoundLibrary, KeepsAFileThatATaskNamesInAnyForm) {
  const struct {
    const char* what;
    std::string storedPath;  // the only task's music
    bool kept;
  } cases[] = {
      {"named exactly", InLibrary("ring.mp3"), true},
      {"named in other letter case", "c:\\QOM\\qomdata\\SOUND\\RING.MP3", true},
      {"the start of a longer stored path", InLibrary("ring.mp3.bak"), true},
      {"named in another spelling", "C:\\qom\\QOMdata\\sound\\.\\ring.mp3", true},
      {"named with forward slashes", "C:/qom/QOMdata/sound/ring.mp3", true},
      // The program folder was moved or copied: the tasks name the old one.
      {"the same name in the program's old folder", "D:\\old\\QOMdata\\sound\\ring.mp3", true},
      {"the same name anywhere, in other letter case", "E:\\铃声\\RING.MP3", true},
      {"a match that would start inside a double-byte character",
       "D:\\綾:\\qom\\QOMdata\\sound\\ring.mp3.bak", false},
      {"a longer name elsewhere", "D:\\old\\QOMdata\\sound\\old-ring.mp3", false},
      {"another file", InLibrary("ring2.mp3"), false},
      {"no music", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    world.AddLibraryFile("ring.mp3");
    // The fifth field of a row is the music path; the rows differ in nothing else.
    world.AddRow({"1", "8:0", "8:30", "0", c.storedPath, "100"});

    world.cleanup.CleanSoundLibrary();

    EXPECT_EQ(world.files.HasFile(InLibrary("ring.mp3")), c.kept);
    ASSERT_EQ(world.prompts.boxes.size(), 1u);
    EXPECT_EQ(world.prompts.boxes[0].text, Report(1, c.kept ? 0 : 1));
  }
}

// Guards the double-byte row above. That character ends in the byte for "c", so a search by bytes
// would see "c:\qom\QOMdata\sound\ring.mp3" starting in its second half and wrongly keep the file.
// In another source encoding the bytes would differ, and the row would pass without testing this.
TEST(CleanSoundLibrary, TheDoubleByteFixtureReallyHidesADriveLetter) {
  EXPECT_EQ(std::string("綾"), "\xBE\x63");  // 0x63 is "c"
}

TEST(CleanSoundLibrary, AnEmptyTableDeletesEveryFile) {
  CommandWorld world;
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) world.AddLibraryFile(name);
  world.cleanup.CleanSoundLibrary();
  EXPECT_TRUE(world.files.FileNamesIn(kLibrary).empty());
  EXPECT_EQ(world.prompts.boxes.at(0).text, Report(3, 3));
}

// The sub-folder and the file in it are neither deleted nor counted, so the report says two files,
// not three or four.
TEST(CleanSoundLibrary, LeavesSubFoldersAndTheirFilesAlone) {
  CommandWorld world;
  world.AddLibraryFile("a.mp3");
  world.files.AddFolder(InLibrary("old"));
  world.files.AddFile(InLibrary("old\\b.mp3"));
  world.AddLibraryFile("c.mp3");

  world.cleanup.CleanSoundLibrary();

  EXPECT_EQ(world.files.removeAttempts, (Paths{InLibrary("a.mp3"), InLibrary("c.mp3")}));
  EXPECT_TRUE(world.files.HasFile(InLibrary("old\\b.mp3")));
  EXPECT_TRUE(world.files.Exists(InLibrary("old")));
  EXPECT_EQ(world.prompts.boxes.at(0).text, Report(2, 2));
}

// The program runs from a folder without a library. The box still appears, with both counts at
// zero, so the click gets an answer.
TEST(CleanSoundLibrary, AMissingLibraryReportsNothingFound) {
  CommandWorld world("C:\\elsewhere");
  world.cleanup.CleanSoundLibrary();
  EXPECT_TRUE(world.files.removeAttempts.empty());
  EXPECT_EQ(world.prompts.boxes.at(0).text, Report(0, 0));
}

// The second number counts files chosen for deletion, not files actually gone: locked.mp3 is still
// there, yet the report says two of two. The failure does not stop the run either.
TEST(CleanSoundLibrary, CountsAFileThatCouldNotBeDeleted) {
  CommandWorld world;
  world.AddLibraryFile("a.mp3");
  world.files.MakeUndeletable(world.AddLibraryFile("locked.mp3"));
  world.cleanup.CleanSoundLibrary();
  EXPECT_TRUE(world.files.HasFile(InLibrary("locked.mp3")));
  EXPECT_EQ(world.prompts.boxes.at(0).text, Report(2, 2));
}

TEST(CleanSoundLibrary, AClickWhileItRunsDoesNothing) {
  CommandWorld world;
  for (const char* name : {"a.mp3", "b.mp3"}) world.AddLibraryFile(name);
  std::vector<bool> runningDuringPump;
  // Stands for a second click arriving while messages are pumped. The inner call has to return at
  // once, or each pump would start another listing and another box.
  world.pump.onPump = [&] {
    runningDuringPump.push_back(world.cleanup.IsRunning());
    world.cleanup.CleanSoundLibrary();
  };

  world.cleanup.CleanSoundLibrary();

  EXPECT_EQ(runningDuringPump, (std::vector<bool>{true, true}));
  EXPECT_EQ(world.files.listedFolders.size(), 1u);
  EXPECT_EQ(world.files.removeAttempts.size(), 2u);
  EXPECT_EQ(world.prompts.boxes.size(), 1u);
  // The running mark must be cleared at the end, or later clicks would be ignored too.
  EXPECT_FALSE(world.cleanup.IsRunning());
}

TEST(CleanSoundLibrary, StopsWithoutDeletingWhenTheWindowIsClosing) {
  CommandWorld world;
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) world.AddLibraryFile(name);
  // The second pump reports the closing window, so the third file is never reached. A partial list
  // must not lead to deletions, and the running mark is cleared on this early way out as well.
  world.pump.closeAtCall = 2;

  world.cleanup.CleanSoundLibrary();

  EXPECT_EQ(world.pump.calls, 2) << "the listing stops";
  EXPECT_TRUE(world.files.removeAttempts.empty());
  EXPECT_TRUE(world.prompts.boxes.empty()) << "no box over a closed window";
  EXPECT_FALSE(world.cleanup.IsRunning());
}

TEST(CleanSoundLibrary, KeepsTheFileOfATaskSavedWhileTheLibraryWasListed) {
  CommandWorld world;
  world.AddLibraryFile("a.mp3");
  const std::string imported = world.AddLibraryFile("b.mp3");
  // The task appears during the first pump, after the run has begun. Its file survives only if the
  // tasks' paths are read after the listing ends; a copy taken at the start would miss it.
  world.pump.onPump = [&] {
    if (world.pump.calls == 1) world.AddRow({"1", "8:0", "8:30", "0", imported, "100"});
  };
  world.cleanup.CleanSoundLibrary();
  EXPECT_TRUE(world.files.HasFile(imported));
  EXPECT_EQ(world.files.removeAttempts, Paths{InLibrary("a.mp3")});
}

// The listing must add a backslash only where the folder lacks one. The last row's folder ends in
// a byte equal to a backslash that is half of a character, so looking at the last byte alone would
// leave the separator out.
TEST(ListFolderFiles, GivesFullPathsOfFilesInListingOrder) {
  const struct {
    const char* what;
    std::string folder;
    std::string expectedPrefix;
  } cases[] = {
      {"folder without a backslash", kLibrary, InLibrary("")},
      {"folder with a backslash", InLibrary(""), InLibrary("")},
      {"folder ending in a character whose second byte is a backslash", "C:\\qom\\禱", "C:\\qom\\禱\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    world.files.AddFolder("C:\\qom\\禱");
    const std::string base = c.expectedPrefix;
    world.files.AddFile(base + "z.mp3");
    world.files.AddFolder(base + "sub");
    world.files.AddFile(base + "a b.mp3");
    world.files.AddFile(base + "铃声.MP3");

    const FolderListing listing = world.cleanup.ListFolderFiles(c.folder, "*.*");

    EXPECT_EQ(listing.paths, (Paths{base + "z.mp3", base + "a b.mp3", base + "铃声.MP3"}));
    EXPECT_FALSE(listing.windowClosing);
    // Three pumps for three files: the sub-folder between them is skipped without a pump.
    EXPECT_EQ(world.pump.calls, 3);
  }
}

TEST(ListFolderFiles, AMissingFolderGivesNothing) {
  CommandWorld world;
  const FolderListing listing = world.cleanup.ListFolderFiles("C:\\nowhere", "*.*");
  EXPECT_TRUE(listing.paths.empty());
  EXPECT_EQ(world.pump.calls, 0);
}

// The check accepts one plain name right below the library and refuses whatever could lead
// elsewhere: either kind of slash after the folder, "..", a stream name after a colon, wildcards,
// control characters and a lead byte without its second half. Names ending in a dot or a space are
// refused because Windows drops these, so the path would mean another file. Two dots inside a
// name, as in a..b.mp3, are harmless. The soundtrack row shows that sharing the library's first
// letters is not enough.
TEST(IsInsideSoundLibrary, AcceptsOnlyPlainFileNamesDirectlyInTheLibrary) {
  const struct {
    std::string path;
    bool inside;
  } cases[] = {
      {InLibrary("ring.mp3"), true},
      {"c:\\QOM\\qomdata\\SOUND\\Ring.mp3", true},
      {InLibrary("上课 铃声.mp3"), true},
      {InLibrary("禱.mp3"), true},
      {InLibrary("a..b.mp3"), true},
      {kLibrary, false},
      {InLibrary(""), false},
      {InLibrary(".."), false},
      {InLibrary("."), false},
      {InLibrary("ring.mp3."), false},
      {InLibrary("ring.mp3 "), false},
      {InLibrary("..\\qomin2.ebb"), false},
      {InLibrary("old\\a.mp3"), false},
      {InLibrary("../qomin2.ebb"), false},
      {InLibrary("ring.mp3:stream"), false},
      {InLibrary("*.mp3"), false},
      {InLibrary("a\tb.mp3"), false},
      {InLibrary("cut\xB6"), false},
      {"C:\\qom\\QOMdata\\soundtrack\\a.mp3", false},
      {"C:\\qom\\QOMdata\\soun\\a.mp3", false},
      {"D:\\qom\\QOMdata\\sound\\a.mp3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsInsideSoundLibrary(c.path, kLibrary), c.inside);
  }
  // With no library folder given, no path counts as inside it.
  EXPECT_FALSE(IsInsideSoundLibrary(InLibrary("a.mp3"), ""));
}

}  // namespace
}  // namespace qom
