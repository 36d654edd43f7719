/*
 * Checks the import of a chosen music file, from the file dialog to the path and name shown in the
 * editor. A chosen file must first pass as MP3; then a file already in the library is used where
 * it lies, and one from elsewhere is copied there under a name that starts with the clock's time.
 * The editor changes only after success, so cancelling, a refused file and a failed copy leave its
 * music as it was. Each test builds its own world, and the clock stands still unless the test sets
 * it.
 */
#include "program/music_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "fakes/command_world.h"

namespace qom {
namespace {

using namespace fakes;

// The world's clock reads 2018-05-09 15:30:00.
constexpr char kTargetPrefix[] = "C:\\qom\\QOMdata\\sound\\20180509153000";

// Follows one import through: the dialog's wording and starting folder, the copy's name and
// content, and the path given to the editor. The source must survive, so this is a copy and not a
// move.
TEST(ImportMusic, CopiesUnderTheTimeStampedNameAndHandsThePathToTheEditor) {
  CommandWorld world;
  world.files.AddFolder("D:\\bells");
  world.files.AddFile("D:\\bells\\ring.mp3", Mp3Content("ring"));
  world.dialog.choice = "D:\\bells\\ring.mp3";

  world.import.ImportMusic();

  ASSERT_EQ(world.dialog.requests.size(), 1u);
  EXPECT_EQ(world.dialog.requests[0].title, "请选择播放文件（.MP3）");
  EXPECT_EQ(world.dialog.requests[0].filterName, "MP3文件（.mp3）");
  EXPECT_EQ(world.dialog.requests[0].filterPattern, "*.mp3");
  EXPECT_EQ(world.dialog.requests[0].initialFolder, "C:\\qom");
  const std::string target = "C:\\qom\\QOMdata\\sound\\20180509153000ring.mp3";
  EXPECT_EQ(world.view.musicPath, target);
  EXPECT_EQ(world.files.Content(target), Mp3Content("ring"));
  EXPECT_TRUE(world.files.HasFile("D:\\bells\\ring.mp3")) << "the chosen file stays";
  EXPECT_TRUE(world.prompts.boxes.empty());
}

TEST(ImportMusic, TheTargetNameFollowsTheClock) {
  CommandWorld world;
  world.files.AddFolder("D:\\bells");
  world.files.AddFile("D:\\bells\\ring.mp3", Mp3Content("ring"));
  world.dialog.choice = "D:\\bells\\ring.mp3";
  // Month, day and time are padded with zeros, and the 999 milliseconds are left out: the prefix
  // is 20190101000000.
  world.clock.SetNow({2019, 1, 1, 0, 0, 0, 999});
  world.import.ImportMusic();
  EXPECT_EQ(world.view.musicPath, "C:\\qom\\QOMdata\\sound\\20190101000000ring.mp3");
}

// No choice is set on the dialog, which is how the test plays a cancelled one. There is no error
// box, as the user chose to stop.
TEST(ImportMusic, CancellingChangesNothing) {
  CommandWorld world;
  world.view.musicPath = "kept.mp3";
  world.import.ImportMusic();
  EXPECT_EQ(world.view.musicPath, "kept.mp3");
  EXPECT_TRUE(world.files.copies.empty());
  EXPECT_TRUE(world.prompts.boxes.empty());
}

// The two sources lie in different folders but share a name, and the clock does not move between
// the imports, so both copies get the same target. The second must overwrite it rather than fail
// or add another file.
TEST(ImportMusic, TheSameFileTwiceInOneSecondReplacesTheFirstCopy) {
  CommandWorld world;
  world.files.AddFolder("D:\\bells");
  world.files.AddFile("D:\\bells\\ring.mp3", Mp3Content("first"));
  world.dialog.choice = "D:\\bells\\ring.mp3";
  world.import.ImportMusic();
  world.files.AddFolder("E:\\other");
  world.files.AddFile("E:\\other\\ring.mp3", Mp3Content("second"));
  world.dialog.choice = "E:\\other\\ring.mp3";

  world.import.ImportMusic();

  const std::string target = std::string(kTargetPrefix) + "ring.mp3";
  EXPECT_EQ(world.files.copies, (std::vector<std::string>{target, target}));
  EXPECT_EQ(world.files.Content(target), Mp3Content("second"));
  EXPECT_EQ(world.files.FileNamesIn(kLibrary), std::vector<std::string>{"20180509153000ring.mp3"});
  EXPECT_EQ(world.view.musicPath, target);
}

// The name after the time stamp is the chosen one, unchanged, spaces and missing extension
// included. In the last row the name's first character has a second byte equal to a backslash.
// Cutting the path at the last such byte would split that character and leave only the rest of the
// name.
TEST(ImportMusic, KeepsTheChosenNameWhole) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"D:\\我的 音乐", "上课 铃声.mp3"},
      {"D:\\music", "no extension"},
      {"D:\\music", "song.wav"},  // the program does not look at the name's type
      {"D:\\禱告", "禱告.mp3"},   // a double-byte character whose second byte is "\"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandWorld world;
    const std::string source = std::string(c.folder) + "\\" + c.name;
    world.files.AddFolder(c.folder);
    world.files.AddFile(source, Mp3Content("x"));
    world.dialog.choice = source;

    world.import.ImportMusic();

    EXPECT_EQ(world.view.musicPath, std::string(kTargetPrefix) + c.name);
    EXPECT_TRUE(world.files.HasFile(source));
  }
}

// Each row makes the copy fail for another reason: the source is missing, the target folder is
// missing, or the copy itself is refused. All three must end in the same box, with the editor's
// earlier path untouched.
TEST(ImportMusic, AFailedCopyShowsTheErrorAndKeepsTheOldPath) {
  const struct {
    const char* what;
    bool sourceExists;
    const char* runDirectory;  // C:\elsewhere has no data folder
    bool copyRefused;
  } cases[] = {
      {"unreadable source", false, "C:\\qom", false},
      {"no sound library", true, "C:\\elsewhere", false},
      {"disk full", true, "C:\\qom", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world(c.runDirectory);
    world.files.AddFolder("C:\\elsewhere");
    world.files.failCopies = c.copyRefused;
    world.files.AddFolder("D:\\bells");
    if (c.sourceExists) world.files.AddFile("D:\\bells\\ring.mp3", Mp3Content("ring"));
    world.dialog.choice = "D:\\bells\\ring.mp3";
    world.view.musicPath = "C:\\qom\\QOMdata\\sound\\earlier.mp3";

    world.import.ImportMusic();

    // The copy is attempted in every row, even with the source missing. A file that cannot be read
    // is therefore not turned away as a bad MP3 but gets the copy error's message.
    EXPECT_EQ(world.files.copies.size(), 1u);
    EXPECT_EQ(world.view.musicPath, "C:\\qom\\QOMdata\\sound\\earlier.mp3");
    ASSERT_EQ(world.prompts.boxes.size(), 1u);
    EXPECT_EQ(world.prompts.boxes[0].text, "抱歉，音乐设置错误，请重试");
    EXPECT_EQ(world.prompts.boxes[0].title, "错误");
    EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::Error);
  }
}

// A file with no MP3 frame (a WAV renamed, random bytes, an empty file) would
// be silent at its minute: it is refused before anything is copied, and the
// editor keeps its music; a file of the library as well.
TEST(ImportMusic, AFileWithoutAnMp3FrameIsRefusedAndNotCopied) {
  std::string randomBytes;
  // Gives the same bytes on each run, starting 13, 151. The remainder never exceeds 250, so no
  // byte is 0xFF, with which an MP3 frame header has to begin.
  for (int i = 0; i < 5000; ++i) randomBytes += static_cast<char>((i * 7919 + 13) % 251);
  // Mp3Content("x") is accepted whole in KeepsTheChosenNameWhole, but its first 300 bytes are
  // refused here, so a beginning that looks right is not enough. The library row shows that the
  // content is checked before the shortcut for files already there.
  const struct {
    const char* what;
    const char* path;
    std::string content;
  } cases[] = {
      {"a WAV renamed", "D:\\bells\\ring.mp3", "RIFF\x24\x08\x00\x00WAVEfmt " + std::string(2000, '\x01')},
      {"random bytes", "D:\\bells\\noise.mp3", randomBytes},
      {"empty", "D:\\bells\\empty.mp3", ""},
      {"one frame cut short", "D:\\bells\\cut.mp3", Mp3Content("x").substr(0, 300)},
      {"in the library", "C:\\qom\\QOMdata\\sound\\junk.mp3", randomBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    world.files.AddFolder("D:\\bells");
    world.files.AddFile(c.path, c.content);
    world.dialog.choice = c.path;
    world.view.musicPath = "C:\\qom\\QOMdata\\sound\\earlier.mp3";

    world.import.ImportMusic();

    EXPECT_TRUE(world.files.copies.empty());
    EXPECT_EQ(world.view.musicPath, "C:\\qom\\QOMdata\\sound\\earlier.mp3");
    ASSERT_EQ(world.prompts.boxes.size(), 1u);
    // This box has its own text, so the user can tell an unsuitable file from a failed copy, where
    // trying again may help.
    EXPECT_EQ(world.prompts.boxes[0].text, "所选文件不是可播放的MP3文件");
    EXPECT_EQ(world.prompts.boxes[0].title, "错误：");
    EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::Error);
  }
}

}  // namespace
}  // namespace qom

namespace qom {
namespace {

using namespace fakes;

// The second spelling differs from the library's path in letter case only, and Windows paths
// ignore case. A comparison by exact bytes would make a needless second copy of a file already
// there.
TEST(ImportMusic, AFileOfTheLibraryInAnyLetterCaseIsUsedAsItIsWithoutACopy) {
  for (const char* chosen : {"C:\\qom\\QOMdata\\sound\\bell.mp3", "c:\\QOM\\qomdata\\Sound\\bell.mp3"}) {
    SCOPED_TRACE(chosen);
    CommandWorld world;
    world.AddLibraryFile("bell.mp3");
    world.dialog.choice = chosen;
    world.import.ImportMusic();
    // The editor gets the path as it was chosen, not rewritten to the library's own spelling.
    EXPECT_EQ(world.view.musicPath, chosen);
    EXPECT_EQ(world.view.musicName, "bell.mp3");
    EXPECT_TRUE(world.files.copies.empty());
    EXPECT_EQ(world.files.FileNamesIn(kLibrary), std::vector<std::string>{"bell.mp3"});
  }
}

// The label shows the name of the copy, time stamp included, not the name of the source.
TEST(ImportMusic, TheLabelNamesTheCopyAndStaysWhenTheCopyFails) {
  CommandWorld world;
  world.files.AddFolder("D:\\bells");
  world.files.AddFile("D:\\bells\\ring.mp3", Mp3Content("ring"));
  world.dialog.choice = "D:\\bells\\ring.mp3";
  world.import.ImportMusic();
  EXPECT_EQ(world.view.musicName, "20180509153000ring.mp3");

  // The same world goes on, so the editor still holds the first import. This file was never added,
  // the copy fails, and the label has to keep naming the music that is really set.
  world.dialog.choice = "D:\\bells\\missing.mp3";
  world.import.ImportMusic();
  EXPECT_EQ(world.view.musicName, "20180509153000ring.mp3");
}

}  // namespace
}  // namespace qom
