// The music's name as the user chose it, without the library's import stamp.
#include "tasks/music_name.h"

#include <gtest/gtest.h>

#include "common/gbk_literals.h"

namespace qom {
namespace {

TEST(ChosenMusicName, LeavesOutTheImportStampOfALibraryFileOnly) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"D:\\广播\\QOMdata\\sound\\20260105074512上课铃.mp3", "上课铃.mp3"},
      {"d:\\x\\qomdata\\SOUND\\20260105074512bell.mp3", "bell.mp3"},
      {"D:/x/QOMdata/sound/20260105074512bell.mp3", "bell.mp3"},
      {"QOMdata\\sound\\20260105074512bell.mp3", "bell.mp3"},
      // Not the library's: the digits are the user's own.
      {"D:\\music\\20260105074512bell.mp3", "20260105074512bell.mp3"},
      {"D:\\QOMdata\\sound\\sub\\20260105074512bell.mp3", "20260105074512bell.mp3"},
      {"D:\\QOMdata\\sounds\\20260105074512bell.mp3", "20260105074512bell.mp3"},
      {"D:\\sound\\20260105074512bell.mp3", "20260105074512bell.mp3"},
      {"sound\\20260105074512bell.mp3", "20260105074512bell.mp3"},
      // Not a stamp and a name.
      {"D:\\QOMdata\\sound\\2026010507451bell.mp3", "2026010507451bell.mp3"},
      {"D:\\QOMdata\\sound\\2026010507451Xbell.mp3", "2026010507451Xbell.mp3"},
      {"D:\\QOMdata\\sound\\20260105074512.mp3", "20260105074512.mp3"},
      {"D:\\QOMdata\\sound\\20260105074512", "20260105074512"},
      {"D:\\QOMdata\\sound\\bell.mp3", "bell.mp3"},
      {"D:\\QOMdata\\sound\\", ""},
      {"", ""},
      {"bell.mp3", "bell.mp3"},
      // The second byte of 乗 (0x81 0x5C) is no separator.
      {"D:\\QOMdata\\sound\\20260105074512乗.mp3", "乗.mp3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChosenMusicName(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace qom
