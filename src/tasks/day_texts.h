// The texts of the calendar and task-days files, written out as GBK bytes:
// the fuzz build (clang) cannot compile Chinese literals to GBK, and the
// parsers that use these are fuzzed.
#pragma once

#include <array>
#include <string_view>

namespace qom {

inline constexpr std::string_view kRestDaysSection = "\xd0\xdd\xcf\xa2\xc8\xd5";  // 休息日
inline constexpr std::string_view kWorkdaysSection = "\xc9\xcf\xb0\xe0\xc8\xd5";  // 上班日
inline constexpr std::string_view kNoBellsSection = "\xcd\xa3\xc1\xe5\xc8\xd5";  // 停铃日

inline constexpr std::string_view kPlayDaysSection = "\xb2\xa5\xb7\xc5\xc8\xd5\xc6\xda";  // 播放日期
inline constexpr std::string_view kSkipDaysOffSection = "\xbd\xda\xbc\xd9\xc8\xd5\xb2\xbb\xb2\xa5\xb7\xc5";  // 节假日不播放
inline constexpr std::string_view kSeasonSection = "\xd3\xd0\xd0\xa7\xc8\xd5\xc6\xda";  // 有效日期
inline constexpr std::string_view kChosenDatesSection = "\xd6\xb8\xb6\xa8\xc8\xd5\xc6\xda";  // 指定日期
inline constexpr std::string_view kTrueText = "\xd5\xe6";  // 真
inline constexpr std::string_view kFalseText = "\xbc\xd9";  // 假

// The day characters in box order, Monday first.
inline constexpr std::array<std::string_view, 7> kDayChars = {
    "\xd2\xbb",  // 一
    "\xb6\xfe",  // 二
    "\xc8\xfd",  // 三
    "\xcb\xc4",  // 四
    "\xce\xe5",  // 五
    "\xc1\xf9",  // 六
    "\xc8\xd5",  // 日
};

// "周" + a day character names the timetable a 上班日 follows; "星期" + a
// day character (or "天" for Sunday) is read as the same.
inline constexpr std::string_view kWeekPrefix = "\xd6\xdc";  // 周
inline constexpr std::string_view kLongWeekPrefix = "\xd0\xc7\xc6\xda";  // 星期
inline constexpr std::string_view kSundayOtherChar = "\xcc\xec";  // 天

inline constexpr std::string_view kEveryDay = "\xc3\xbf\xcc\xec";  // 每天
inline constexpr std::string_view kSkipDaysOffSuffix = "\xa3\xac\xbd\xda\xbc\xd9\xc8\xd5\xcd\xa3";  // ，节假日停
inline constexpr std::string_view kColumnSeparator = "\xa3\xac";  // ，
inline constexpr std::string_view kChosenDatesPrefix = "\xd6\xb8\xb6\xa8\xa3\xba";  // 指定：
inline constexpr std::string_view kChosenDatesJoiner = "\xa1\xa2";  // 、
inline constexpr std::string_view kChosenDatesMore = "\xb5\xc8";  // 等
inline constexpr std::string_view kChosenDatesDays = "\xcc\xec";  // 天

}  // namespace qom
