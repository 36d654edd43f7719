// The clean-up of the sound library in the real window: which files go,
// the report, a second click and a closed window while it lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::ReadFileBytes;
using test::Task;

std::string Report(int found, int removed) {
  return "box: 清理： / 现共有：" + std::to_string(found) + "个文件\r\n清理掉：" + std::to_string(removed) +
         "个。 / OK";
}

std::string UpperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

class LibraryCleanupTest : public test::AppWindowTest {
 protected:
  // Every file under the library, subfolders included, as "sub\name".
  std::vector<std::string> LibraryContent(const std::string& folder = "", const std::string& prefix = "") {
    const std::string path = folder.empty() ? paths.soundLibrary : folder;
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(WidenGbk(path + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = NarrowToGbk(entry.cFileName);
      if (name == "." || name == "..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::string& inner : LibraryContent(path + "\\" + name, prefix + name + "\\")) names.push_back(inner);
      } else {
        names.push_back(prefix + name);
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string InLibrary(const std::string& name) { return paths.soundLibrary + "\\" + name; }
  std::vector<std::string> CleanUp() {
    return Describe(WithModals({test::PressButton(IDOK)}, [&] { Click(ControlId::CleanUpButton); }));
  }
};

TEST_F(LibraryCleanupTest, DeletesExactlyTheLibraryFilesThatNoTaskNames) {
  struct Case {
    const char* what;
    std::vector<std::string> files;      // library files, "sub\name" in a subfolder
    std::vector<std::string> taskMusic;  // one task for each
    std::vector<std::string> remaining;
    std::string report;
  };
  const std::string lib = paths.soundLibrary;
  const std::vector<Case> cases = {
      {"five files, two named",
       {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"},
       {lib + "\\b.mp3", lib + "\\d.mp3"},
       {"b.mp3", "d.mp3"},
       Report(5, 3)},
      {"a file whose path begins a longer stored path stays; the longer file alone goes",
       {"ring.mp3", "bell.mp3.bak"},
       {lib + "\\ring.mp3.bak", lib + "\\bell.mp3"},
       {"ring.mp3"},
       Report(2, 1)},
      {"subfolders are neither counted nor entered",
       {"loose.mp3", "old\\kept.mp3"},
       {},
       {"old\\kept.mp3"},
       Report(1, 1)},
      {"an empty table deletes every file",
       {"x.mp3", "y.mp3", "早上 铃声.mp3"},
       {},
       {},
       Report(3, 3)},
      {"a task naming the file in other letter case keeps it",
       {"Ring.mp3", "bell.mp3"},
       {UpperAscii(lib + "\\ring.mp3")},
       {"Ring.mp3"},
       Report(2, 1)},
      {"a task with Chinese characters in its path keeps its file",
       {"20180509095959铃声.mp3", "20180509095959铃.mp3"},
       {lib + "\\20180509095959铃声.mp3"},
       {"20180509095959铃声.mp3"},
       Report(2, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::RemoveTree(WidenGbk(paths.soundLibrary));
    for (const std::string& file : c.files) {
      const size_t slash = file.find('\\');
      if (slash != std::string::npos) EnsureDirectory(InLibrary(file.substr(0, slash)));
      LibraryFile(file);
    }
    TaskRows rows;
    for (const std::string& music : c.taskMusic) {
      rows.push_back(Task(std::to_string(rows.size() + 1), "8:0", "8:5", "0", music, "100"));
    }
    SeedTasks(rows);
    Open();
    EXPECT_EQ(CleanUp(), (std::vector<std::string>{c.report}));
    EXPECT_EQ(LibraryContent(), c.remaining);
    Close();
  }
}

// Hidden files count like any other; a file the system will not delete
// stays, unnamed in the report, and still counts as removed.
TEST_F(LibraryCleanupTest, HiddenFilesGoAndAReadOnlyFileStaysButCounts) {
  const std::string hidden = LibraryFile("hidden.mp3");
  const std::string locked = LibraryFile("locked.mp3");
  SetFileAttributesW(WidenGbk(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(WidenGbk(locked).c_str(), FILE_ATTRIBUTE_READONLY);
  Open();
  EXPECT_EQ(CleanUp(), (std::vector<std::string>{Report(2, 2)}));
  EXPECT_EQ(LibraryContent(), (std::vector<std::string>{"locked.mp3"}));
}

TEST_F(LibraryCleanupTest, AMissingLibraryReportsNoFiles) {
  Open();
  test::RemoveTree(WidenGbk(paths.soundLibrary));
  EXPECT_EQ(CleanUp(), (std::vector<std::string>{Report(0, 0)}));
}

// The listing dispatches the window's messages after each file, so a click
// waiting in the queue reaches the button while the clean-up runs.
TEST_F(LibraryCleanupTest, AClickWhileItRunsDoesNothing) {
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) LibraryFile(name);
  SeedTasks({Task("1", "8:0", "8:5", "0", InLibrary("b.mp3"), "100")});
  Open();
  const std::vector<std::string> seen = Describe(WithModals({test::PressButton(IDOK)}, [&] {
    PostMessageW(Control(ControlId::CleanUpButton), BM_CLICK, 0, 0);
    Click(ControlId::CleanUpButton);
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{Report(3, 2)}));
  EXPECT_EQ(LibraryContent(), (std::vector<std::string>{"b.mp3"}));
}

// Closing the window while the files are listed: nothing is deleted, no
// report shows, the shutdown sequence saves, and the program's message
// loop still gets its quit request.
TEST_F(LibraryCleanupTest, ClosingTheWindowWhileItListsEndsTheProgramNormally) {
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) LibraryFile(name);
  SeedTasks({Task("1", "8:0", "8:5", "0", "", "100")});
  Open();
  app->Table().InsertRow();
  app->Table().SetCellText(1, Column::TaskId, "2");
  const TaskRows atClose = *app->Table().SharedRows();

  test::ModalScript script({});
  PostMessageW(app->Window().Handle(), WM_CLOSE, 0, 0);
  Click(ControlId::CleanUpButton);
  EXPECT_TRUE(Describe(script.Finish()).empty());
  EXPECT_FALSE(IsWindow(app->Window().Handle()));
  EXPECT_EQ(LibraryContent(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
  EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile(atClose));
  EXPECT_EQ(ReadFileBytes(paths.flagFile), test::FlagFileText({0, 0}));
  EXPECT_TRUE(PathExists(paths.checkBoxFile));

  // Should the request be lost, a stand-in ends the loop with another code.
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> loopEnded{false};
  std::thread standIn([&] {
    for (int i = 0; i < 100 && !loopEnded; ++i) Sleep(100);
    if (!loopEnded) PostThreadMessageW(uiThread, WM_QUIT, 77, 0);
  });
  const int exitCode = RunMessageLoop(app->Window());
  loopEnded = true;
  standIn.join();
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace qom
