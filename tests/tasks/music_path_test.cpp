#include "tasks/music_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

constexpr char kOwn[] = "E:\\广播\\QOMdata\\sound";

// This copy's library holds bell.mp3 and a sub-folder; D:\old is a copy
// that still exists with its own bell.mp3.
TEST(ResolveMusicPath, AGoneFileOfAnotherCopysLibraryIsTheSameFileOfTheOwnLibrary) {
  const std::set<std::string> existing = {std::string(kOwn) + "\\bell.mp3", std::string(kOwn) + "\\old",
                                          "D:\\old\\QOMdata\\sound\\bell.mp3", "C:\\music\\gone.mp3.bak"};
  const PathExistsCheck exists = [&](const std::string& path) { return existing.count(path) > 0; };
  const std::string own = std::string(kOwn) + "\\bell.mp3";
  const struct {
    const char* what;
    std::string stored;
    std::string expected;
  } cases[] = {
      {"moved away", "D:\\广播\\QOMdata\\sound\\bell.mp3", own},
      {"other letter case", "D:\\广播\\qomdata\\SOUND\\bell.mp3", own},
      {"forward slashes", "D:/广播/QOMdata/sound/bell.mp3", own},
      {"a folder only named QOMdata at its end", "D:\\myQOMdata\\sound\\bell.mp3", "D:\\myQOMdata\\sound\\bell.mp3"},
      {"the old copy still exists", "D:\\old\\QOMdata\\sound\\bell.mp3", "D:\\old\\QOMdata\\sound\\bell.mp3"},
      {"not in a sound library", "D:\\广播\\music\\bell.mp3", "D:\\广播\\music\\bell.mp3"},
      {"a sub-folder of a library", "D:\\广播\\QOMdata\\sound\\x\\bell.mp3", "D:\\广播\\QOMdata\\sound\\x\\bell.mp3"},
      {"not in the own library either", "D:\\广播\\QOMdata\\sound\\gone.mp3", "D:\\广播\\QOMdata\\sound\\gone.mp3"},
      {"a name that climbs out", "D:\\广播\\QOMdata\\sound\\..", "D:\\广播\\QOMdata\\sound\\.."},
      {"a pattern", "D:\\广播\\QOMdata\\sound\\*.mp3", "D:\\广播\\QOMdata\\sound\\*.mp3"},
      {"the library folder itself", "D:\\广播\\QOMdata\\sound", "D:\\广播\\QOMdata\\sound"},
      {"no music", "", ""},
      {"the own library's missing file", std::string(kOwn) + "\\gone.mp3", std::string(kOwn) + "\\gone.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ResolveMusicPath(c.stored, kOwn, exists), c.expected);
  }
}

// "\" as the second byte of a double-byte character separates nothing.
TEST(ResolveMusicPath, StepsOverDoubleByteCharactersWhole) {
  const std::string own = std::string(kOwn) + "\\\x81\\.mp3";
  const PathExistsCheck exists = [&](const std::string& path) { return path == own; };
  EXPECT_EQ(ResolveMusicPath("D:\\QOMdata\\sound\\\x81\\.mp3", kOwn, exists), own);
  EXPECT_EQ(ResolveMusicPath("D:\\QOMdata\\sound\x81\\a.mp3", kOwn, exists), "D:\\QOMdata\\sound\x81\\a.mp3");
}

TEST(SameFileName, ComparesNamesAsWindowsReadsThem) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"bell.mp3", "bell.mp3", true},  {"bell.mp3", "BELL.MP3", true},   {"bell.mp3", "bell.mp3. ", true},
      {"bell.mp3", "bell.mp", false},  {"铃.mp3", "铃.mp3", true},       {"", "", false},
      {"..", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameFileName(c.a, c.b), c.same);
  }
  EXPECT_EQ(MusicFileName("D:\\a/b\\铃.mp3"), "铃.mp3");
  EXPECT_EQ(MusicFileName("D:\\QOMdata\\\x81\\.mp3"), "\x81\\.mp3");
}

// The cases that a rule taking whatever stands before the last backslash
// as the folder would read otherwise; a file is in the library only where
// deleting it can touch nothing else and an import may use it as it is.
TEST(IsInsideSoundLibrary, WantsAPlainNameRightAfterTheLibraryFolder) {
  const std::string library = "C:\\qom\\QOMdata\\sound";
  const struct {
    std::string path;
    std::string library;
    bool inside;
  } cases[] = {
      {library + "\\a.mp3", library + "\\", true},  // the folder given with its backslash
      {library + "\\sub/a.mp3", library, false},     // "/" is a separator to Windows
      {library + "\\a.mp3.", library, false},        // Windows drops the dot: another file
      {library + "\\a.mp3 ", library, false},
      {library + "\\..", library, false},
      {library + "\\.", library, false},
      {library + "\\a.mp3:stream", library, false},
      {library + "\\*.mp3", library, false},
      {"\\a.mp3", "", false},  // no library folder holds nothing
      {"a.mp3", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInsideSoundLibrary(c.path, c.library), c.inside) << c.path << " in " << c.library;
}

}  // namespace
}  // namespace qom
