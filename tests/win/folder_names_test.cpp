// A folder's listing answers for a name exactly as the existence test of
// the name's path does: letter case aside, short names, folders, GBK names,
// and a folder that is not there.
#include "common/file_system_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

// The short name the file system gave the path, if any.
std::string ShortNameOf(const std::string& path) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(WidenGbk(path).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return {};
  FindClose(find);
  return NarrowToGbk(entry.cAlternateFileName);
}

TEST(FolderNames, AListingHoldsExactlyTheNamesWhosePathsExist) {
  test::TempFolder folder;
  const std::string root = NarrowToGbk(folder.Path());
  FileSystemWin files;
  const std::vector<std::string> present = {"上课铃.mp3", "Bell Ring.MP3", "a very long name of a bell.mp3", "0.mp3"};
  for (const std::string& name : present) ASSERT_TRUE(files.ReplaceFileAtomically(root + "\\" + name, "x"));
  ASSERT_TRUE(EnsureDirectory(root + "\\声音"));

  std::vector<std::string> asked = {"上课铃.mp3", "bell ring.mp3", "BELL RING.MP3", "A VERY LONG NAME OF A BELL.MP3",
                                    "0.mp3", "1.mp3", "声音", "声音.mp3", "上课铃", "Bell", "下课铃.mp3"};
  const std::string shortName = ShortNameOf(root + "\\a very long name of a bell.mp3");
  if (!shortName.empty()) {
    asked.push_back(shortName);
    asked.push_back(shortName + "x");
  }

  const std::unique_ptr<FolderNames> listing = ListFolderNames(root);
  ASSERT_TRUE(listing);
  for (const std::string& name : asked) {
    EXPECT_EQ(listing->Holds(name), PathExists(root + "\\" + name)) << name;
  }
  EXPECT_TRUE(listing->Holds("上课铃.mp3"));
  EXPECT_FALSE(listing->Holds("下课铃.mp3"));
}

TEST(FolderNames, AFolderThatIsNotThereHoldsNothing) {
  test::TempFolder folder;
  const std::string gone = NarrowToGbk(folder.Path()) + "\\旧目录\\sound";
  const std::unique_ptr<FolderNames> listing = ListFolderNames(gone);
  ASSERT_TRUE(listing) << "a folder that is not there is known to hold no file";
  EXPECT_FALSE(listing->Holds("0.mp3"));
  EXPECT_FALSE(PathExists(gone + "\\0.mp3"));
}

}  // namespace
}  // namespace qom
