// Music import in the real window: the real Open dialog, answered by a
// second thread that types the file's path into it, the copy into the
// sound library under a time-stamped name, and the failure message.
#include <gtest/gtest.h>

#include <algorithm>

#include "program/music_import.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::ReadFileBytes;

const char kCopyFailedBox[] = "box: 错误 / 抱歉，音乐设置错误，请重试 / OK / exclamation";
const char kNoMp3Box[] = "box: 错误： / 所选文件不是可播放的MP3文件 / OK / exclamation";

// The bytes of a small MP3 file: two MPEG 1 Layer III frames whose data
// begins with text, so that files tell apart by their content.
std::string Mp3Bytes(const std::string& text) {
  std::string frame = "\xFF\xFB\x90\x64" + text.substr(0, 413);
  frame.resize(417, '\x55');
  return frame + frame;
}

class MusicImportTest : public test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    sourceFolder = NarrowToGbk(sources.Path());
  }
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = sourceFolder + "\\" + name;
    EXPECT_TRUE(test::WriteFileBytes(path, bytes)) << path;
    return path;
  }
  std::string OpenDialogSeen() { return "open: 请选择播放文件（.MP3） / " + run + " / MP3文件（.mp3）"; }
  std::string Stamp() { return FormatTimeStamp(clock.Now(), "", "", TimeStampFormat::kDateTime); }

  struct Imported {
    std::vector<std::string> seen;
    std::string before, after;  // the clock's stamps around the click
  };
  Imported Import(const std::string& source) {
    Imported imported;
    imported.before = Stamp();
    imported.seen = Describe(WithModals({test::OpenFile(WidenGbk(source)), test::PressButton(IDOK)},
                                        [&] { Click(ControlId::SetMusicButton); }));
    imported.after = Stamp();
    return imported;
  }
  std::vector<std::string> LibraryNames() {
    std::vector<std::string> names;
    ListFileNames(paths.soundLibrary, "*.*", [&](const std::string& name) {
      names.push_back(name);
      return true;
    });
    std::sort(names.begin(), names.end());
    return names;
  }
  // The music path is the library, a stamp taken during the click, and the
  // source's own name.
  void ExpectImportedAs(const Imported& imported, const std::string& name) {
    const std::string path = Text(ControlId::MusicPathBox);
    const std::string prefix = paths.soundLibrary + "\\";
    ASSERT_GT(path.size(), prefix.size() + 14) << path;
    EXPECT_EQ(path.substr(0, prefix.size()), prefix);
    const std::string stamp = path.substr(prefix.size(), 14);
    EXPECT_TRUE(stamp >= imported.before && stamp <= imported.after)
        << stamp << " is not between " << imported.before << " and " << imported.after;
    EXPECT_EQ(path.substr(prefix.size() + 14), name);
  }

  test::TempFolder sources;
  std::string sourceFolder;
};

TEST_F(MusicImportTest, ACopyUnderTheTimeStampAndTheFileNameGoesToTheEditorAndThenToTheTask) {
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"a plain name", "ring.mp3"},
      {"blanks and Chinese characters stay as they are", "早上 好 铃声.mp3"},
      {"any type the dialog returns is copied", "notes.txt"},
  };
  Open();
  int32_t saved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = Source(c.name, Mp3Bytes("music of " + c.name));
    ClickTab(kAddPage);
    const Imported imported = Import(source);
    EXPECT_EQ(imported.seen, (std::vector<std::string>{OpenDialogSeen()}));
    ExpectImportedAs(imported, c.name);
    EXPECT_EQ(Text(ControlId::MusicNameLabel), std::string(FileNameOf(Text(ControlId::MusicPathBox)))) << "the label after the dialog";
    EXPECT_EQ(ReadFileBytes(Text(ControlId::MusicPathBox)), Mp3Bytes("music of " + c.name));
    EXPECT_EQ(ReadFileBytes(source), Mp3Bytes("music of " + c.name));
    // Only the music path changed: the task comes with the save.
    EXPECT_EQ(app->Table().RowCount(), saved);
    EXPECT_EQ(Text(ControlId::TaskIdBox), std::to_string(saved + 1));
    const std::string importedPath = Text(ControlId::MusicPathBox);
    SelectItem(ControlId::StartHourBox, 8);  // a short run: no question about its length
    SelectItem(ControlId::EndHourBox, 9);
    EXPECT_TRUE(WithModals({test::PressButton(IDOK)}, [&] { Click(ControlId::AddSaveButton); }).empty());
    ++saved;
    ASSERT_EQ(app->Table().RowCount(), saved);
    EXPECT_EQ(app->Table().CellText(saved - 1, Column::MusicPath), importedPath);
  }
}

TEST_F(MusicImportTest, AFileFromTheLibraryItselfIsUsedAsItIsWithoutASecondCopy) {
  Open();
  const std::string inLibrary = LibraryFile("20170101080000bell.mp3", Mp3Bytes("bell"));
  ClickTab(kAddPage);
  EXPECT_EQ(Text(ControlId::MusicNameLabel), "未选择音乐");
  const Imported imported = Import(inLibrary);
  EXPECT_EQ(imported.seen, (std::vector<std::string>{OpenDialogSeen()}));
  EXPECT_EQ(Text(ControlId::MusicPathBox), inLibrary);
  EXPECT_EQ(Text(ControlId::MusicNameLabel), "20170101080000bell.mp3");
  EXPECT_EQ(ReadFileBytes(inLibrary), Mp3Bytes("bell"));
  EXPECT_EQ(LibraryNames(), std::vector<std::string>{"20170101080000bell.mp3"});
}

// Both copies get the same name; the second replaces the first. The test's
// clock stands still, so both imports fall into one second.
TEST_F(MusicImportTest, TheSameFileTwiceInOneSecondLeavesOneCopyWithTheLastContent) {
  Open();
  ClickTab(kAddPage);
  const std::string source = Source("ring.mp3", Mp3Bytes("first"));
  const Imported first = Import(source);
  const std::string firstPath = Text(ControlId::MusicPathBox);
  ExpectImportedAs(first, "ring.mp3");
  test::WriteFileBytes(source, Mp3Bytes("second"));
  const Imported second = Import(source);
  EXPECT_EQ(second.seen, (std::vector<std::string>{OpenDialogSeen()}));
  EXPECT_EQ(Text(ControlId::MusicPathBox), firstPath);
  ExpectImportedAs(second, "ring.mp3");
  EXPECT_EQ(ReadFileBytes(firstPath), Mp3Bytes("second"));
  EXPECT_EQ(LibraryNames(), std::vector<std::string>{std::string(FileNameOf(firstPath))});
}

TEST_F(MusicImportTest, CancellingTheDialogChangesNothing) {
  Open();
  ClickTab(kAddPage);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), "D:\\earlier.mp3");
  const std::vector<std::string> seen =
      Describe(WithModals({test::CancelOpenDialog()}, [&] { Click(ControlId::SetMusicButton); }));
  EXPECT_EQ(seen, (std::vector<std::string>{OpenDialogSeen()}));
  EXPECT_EQ(Text(ControlId::MusicPathBox), "D:\\earlier.mp3");
  EXPECT_TRUE(LibraryNames().empty());
}

TEST_F(MusicImportTest, AFailedCopyShowsTheMessageAndKeepsTheOldPath) {
  struct Case {
    const char* what;
    bool removeLibrary;
    bool sourceExists;
  };
  const Case cases[] = {
      {"the sound library is gone", true, true},
      {"the chosen file cannot be read", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ClickTab(kAddPage);
    SetWindowTextGbk(Control(ControlId::MusicPathBox), "D:\\earlier.mp3");
    const std::string source = c.sourceExists ? Source("ring.mp3", Mp3Bytes("ring")) : sourceFolder + "\\missing.mp3";
    if (c.removeLibrary) test::RemoveTree(WidenGbk(paths.soundLibrary));
    const Imported imported = Import(source);
    EXPECT_EQ(imported.seen, (std::vector<std::string>{OpenDialogSeen(), kCopyFailedBox}));
    EXPECT_EQ(Text(ControlId::MusicPathBox), "D:\\earlier.mp3");
    Close();
  }
}

// A WAV renamed .mp3 holds no MP3 frame: the box says so, nothing is
// copied and the editor keeps its music.
TEST_F(MusicImportTest, AFileWithoutAnMp3FrameIsRefusedWithItsBoxAndNotCopied) {
  Open();
  ClickTab(kAddPage);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), "D:\\earlier.mp3");
  const std::string source = Source("ring.mp3", "RIFF\x24\x08\x00\x00WAVEfmt " + std::string(4000, '\x01'));
  const Imported imported = Import(source);
  EXPECT_EQ(imported.seen, (std::vector<std::string>{OpenDialogSeen(), kNoMp3Box}));
  EXPECT_EQ(Text(ControlId::MusicPathBox), "D:\\earlier.mp3");
  EXPECT_TRUE(LibraryNames().empty());
}

}  // namespace
}  // namespace qom
