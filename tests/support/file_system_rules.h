// How a FileSystem names files on Windows, as a table of small cases that
// each work in an empty folder `root` (a GBK path without a trailing
// separator). The native tests hold the in-memory file system to it, the
// Windows tests FileSystemWin, so that the fake keeps to the real thing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"

namespace qom::fakes {

// Checks a FileSystem against a list of small naming cases, each pairing a sentence on what is
// expected with a function that sets up its own files and folders through the interface and then
// tests the outcome with gtest. FileSystemRules builds the list, and its caller runs each check
// with a file system and a root folder. The cases reuse names such as Ring.MP3 and a.mp3, and some
// count what lies in root, so leftovers of one case can change the result of another. ReadText and
// Listed turn an out-parameter and a callback into values that EXPECT_EQ can compare.
struct FileSystemRule {
  const char* what;
  std::function<void(FileSystem& files, const std::string& root)> check;
};

// Every result but Read becomes the marker "(not read)", so a failed read shows as a mismatch and
// is not confused with an empty file, which gives "".
inline std::string ReadText(FileSystem& files, const std::string& path) {
  std::string bytes;
  return files.ReadFileBytes(path, bytes) == FileRead::Read ? bytes : std::string("(not read)");
}

// The callback answers true to be given the next name; false would end the listing early. Names
// keep the order in which they were reported.
inline std::vector<std::string> Listed(FileSystem& files, const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  files.ListFileNames(folder, pattern, [&names](const std::string& name) {
    names.push_back(name);
    return true;
  });
  return names;
}

// The checks return void because a failing ASSERT_ macro returns from its function. It ends that
// one case only, and the caller goes on unless it looks for the failure itself. The lambdas
// capture nothing, so a rule can be copied and kept freely.
inline std::vector<FileSystemRule> FileSystemRules() {
  return {
      {"ASCII letters match in either case",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\Bell.TXT", "one"));
         EXPECT_EQ(ReadText(files, root + "\\bell.txt"), "one");
         EXPECT_TRUE(files.Exists(root + "\\BELL.txt"));
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\BELL.txt", "two"));
         EXPECT_EQ(ReadText(files, root + "\\Bell.TXT"), "two");
         // Comparing names byte for byte would leave Bell.TXT and BELL.txt side by side and give 2
         // here.
         EXPECT_EQ(files.FileNamesIn(root).size(), 1u) << "one file, not two";
       }},
      {"GBK characters compare by their bytes, a trail byte is no letter",
       [](FileSystem& files, const std::string& root) {
         // 0x81 0x41 and 0x81 0x61 are two characters; folding the trail byte would make them one.
         const std::string upper = root + "\\\x81\x41.txt";
         const std::string lower = root + "\\\x81\x61.txt";
         ASSERT_TRUE(files.ReplaceFileAtomically(upper, "A"));
         // Has to be asked before the second write, which makes this file exist.
         EXPECT_FALSE(files.Exists(lower));
         ASSERT_TRUE(files.ReplaceFileAtomically(lower, "a"));
         EXPECT_EQ(ReadText(files, upper), "A");
         EXPECT_EQ(ReadText(files, lower), "a");
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\上课铃.mp3", "bell"));
         EXPECT_EQ(ReadText(files, root + "\\上课铃.MP3"), "bell");
       }},
      {"a slash separates as a backslash does, and dot parts resolve",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.MakeFolder(root + "\\sub"));
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "/sub/a.ini", "x"));
         EXPECT_EQ(ReadText(files, root + "\\sub\\a.ini"), "x");
         // The "." part drops out, ".." steps back from sub to root, and the second sub leads down
         // again, which leaves sub\a.ini.
         EXPECT_EQ(ReadText(files, root + "\\sub\\.\\..\\sub\\a.ini"), "x");
         // The doubled separator encloses an empty part, which counts for nothing.
         EXPECT_EQ(ReadText(files, root + "\\sub\\\\a.ini"), "x");
         EXPECT_TRUE(files.Exists(root + "/SUB"));
       }},
      {"a file is written only into a folder that is there",
       [](FileSystem& files, const std::string& root) {
         const std::string path = root + "\\none\\a.ini";
         EXPECT_FALSE(files.ReplaceFileAtomically(path, "x"));
         EXPECT_FALSE(files.WriteNewFile(path, "x"));
         EXPECT_FALSE(files.AppendToFile(path, "x"));
         EXPECT_FALSE(files.Exists(path));
         EXPECT_FALSE(files.Exists(root + "\\none"));
         std::string bytes;
         EXPECT_EQ(files.ReadFileBytes(path, bytes), FileRead::Missing);
         // The answer tells whether the path is free of a file afterwards, not whether one was
         // deleted, so even a missing folder gives true.
         EXPECT_TRUE(files.RemoveFile(path)) << "no file is there afterwards";
       }},
      {"a folder is made with its parents and counts as there",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.MakeFolder(root + "\\a\\b\\c"));
         EXPECT_TRUE(files.MakeFolder(root + "\\A\\B")) << "already there";
         EXPECT_TRUE(files.Exists(root + "\\a"));
         EXPECT_TRUE(files.Exists(root + "\\a\\B\\c"));
         EXPECT_TRUE(files.AppendToFile(root + "\\a\\b\\c\\log.txt", "line"));
         // Directly in a lies only the folder b; log.txt is two levels further down, and a listing
         // does not descend.
         EXPECT_TRUE(Listed(files, root + "\\a", "*").empty()) << "folders are not listed as files";
         std::string bytes;
         // Unreadable, not Missing: something does stand at this path, though it has no bytes to
         // give.
         EXPECT_EQ(files.ReadFileBytes(root + "\\a", bytes), FileRead::Unreadable);
         EXPECT_FALSE(files.MayReplace(root + "\\a"));
         EXPECT_FALSE(files.RemoveFile(root + "\\a"));
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\file", "x"));
         EXPECT_FALSE(files.MakeFolder(root + "\\file\\below")) << "a file stands in the way";
       }},
      {"a pattern exists when a name matches, in either case",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\Ring.MP3", "x"));
         EXPECT_TRUE(files.Exists(root + "\\*.mp3"));
         // The "?" stands for the one letter i and the "*" for MP3.
         EXPECT_TRUE(files.Exists(root + "\\r?ng.*"));
         EXPECT_FALSE(files.Exists(root + "\\*.wav"));
         EXPECT_FALSE(files.Exists(""));
       }},
      {"a listing gives the names as they were made, files only, by pattern",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\Ring.MP3", "x"));
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\note.txt", "x"));
         ASSERT_TRUE(files.MakeFolder(root + "\\folder.mp3"));
         // folder.mp3 fits the pattern too and is left out for being a folder; the file's name
         // comes back as it was written, not as the pattern spells it.
         EXPECT_EQ(Listed(files, root, "*.mp3"), std::vector<std::string>{"Ring.MP3"});
         // The "*" may stand for no characters at all, and a separator at the end of the folder
         // changes nothing.
         EXPECT_EQ(Listed(files, root + "\\", "*RING.mp3"), std::vector<std::string>{"Ring.MP3"});
         EXPECT_EQ(Listed(files, root, "*.*").size(), 2u);
         EXPECT_TRUE(Listed(files, root + "\\missing", "*").empty());
       }},
      {"a folder's listing holds its files and folders in either case",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\Ring.MP3", "x"));
         ASSERT_TRUE(files.MakeFolder(root + "\\声音\\深处"));
         const std::unique_ptr<FolderNames> names = files.ListFolder(root);
         ASSERT_TRUE(names);
         EXPECT_TRUE(names->Holds("ring.mp3"));
         EXPECT_TRUE(names->Holds("声音"));
         EXPECT_FALSE(names->Holds("深处")) << "only what lies directly in the folder";
         // The whole name has to match, extension included.
         EXPECT_FALSE(names->Holds("Ring"));
         const std::unique_ptr<FolderNames> none = files.ListFolder(root + "\\missing");
         ASSERT_TRUE(none) << "a folder that is not there holds nothing";
         EXPECT_FALSE(none->Holds("ring.mp3"));
       }},
      {"removing, copying and moving find the file in either case",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\a.mp3", "a"));
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\b.mp3", "b"));
         ASSERT_TRUE(files.CopyReplacing(root + "\\A.MP3", root + "\\B.Mp3"));
         EXPECT_EQ(ReadText(files, root + "\\b.mp3"), "a");
         EXPECT_FALSE(files.CopyReplacing(root + "\\gone.mp3", root + "\\c.mp3"));
         // The source is there, so only the target's missing folder can make this copy fail.
         EXPECT_FALSE(files.CopyReplacing(root + "\\a.mp3", root + "\\none\\c.mp3"));
         ASSERT_TRUE(files.WriteNewFile(root + "\\c.new", "c"));
         // The move replaces a.mp3 although both names are spelt in another case, and the old name
         // is gone afterwards.
         ASSERT_TRUE(files.MoveReplacing(root + "\\C.NEW", root + "\\A.mp3"));
         EXPECT_EQ(ReadText(files, root + "\\a.mp3"), "c");
         EXPECT_FALSE(files.Exists(root + "\\c.new"));
         EXPECT_TRUE(files.RemoveFile(root + "\\B.MP3"));
         EXPECT_FALSE(files.Exists(root + "\\b.mp3"));
         EXPECT_TRUE(files.RemoveFile(root + "\\b.mp3")) << "already gone";
       }},
      {"a file opened for reading gives its bytes and its size",
       [](FileSystem& files, const std::string& root) {
         ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\Song.mp3", "0123456789"));
         const std::unique_ptr<ReadableFile> file = files.OpenForReading(root + "/song.MP3");
         ASSERT_TRUE(file);
         EXPECT_EQ(file->Size(), std::optional<uint64_t>(10));
         ASSERT_TRUE(file->Seek(6));
         uint8_t bytes[8] = {};
         // From offset 6 of 10 only 4 bytes remain, so a read of 8 returns the short count 4 and
         // does not fail.
         ASSERT_EQ(file->Read(bytes, sizeof bytes), 4u);
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "6789");
         EXPECT_FALSE(files.OpenForReading(root + "\\gone.mp3"));
       }},
  };
}

}  // namespace qom::fakes
