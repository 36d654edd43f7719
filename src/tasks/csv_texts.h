// The texts of the task table's CSV file, written out as GBK bytes: the fuzz
// build (clang) cannot compile Chinese literals to GBK, and the reader is
// fuzzed.
#pragma once

#include <string_view>

namespace qom {

inline constexpr std::string_view kCsvEnabledHeader = "\xc6\xf4\xd3\xc3";  // 启用
inline constexpr std::string_view kCsvIdHeader = "\xb1\xe0\xba\xc5";  // 编号
inline constexpr std::string_view kCsvStartHeader = "\xbf\xaa\xca\xbc\xca\xb1\xbc\xe4";  // 开始时间
inline constexpr std::string_view kCsvEndHeader = "\xbd\xe1\xca\xf8\xca\xb1\xbc\xe4";  // 结束时间
inline constexpr std::string_view kCsvLoopsHeader = "\xd1\xad\xbb\xb7\xb4\xce\xca\xfd";  // 循环次数
inline constexpr std::string_view kCsvMusicHeader = "\xd2\xf4\xc0\xd6\xce\xc4\xbc\xfe";  // 音乐文件
inline constexpr std::string_view kCsvVolumeHeader = "\xd2\xf4\xc1\xbf";  // 音量
inline constexpr std::string_view kCsvWeekdaysHeader = "\xd0\xc7\xc6\xda";  // 星期
inline constexpr std::string_view kCsvSkipDaysOffHeader = "\xbd\xda\xbc\xd9\xc8\xd5\xb2\xbb\xb2\xa5\xb7\xc5";  // 节假日不播放
inline constexpr std::string_view kCsvSeasonHeader = "\xd3\xd0\xd0\xa7\xc8\xd5\xc6\xda";  // 有效日期
inline constexpr std::string_view kCsvChosenDatesHeader = "\xd6\xb8\xb6\xa8\xc8\xd5\xc6\xda";  // 指定日期
inline constexpr std::string_view kCsvZonesHeader = "\xb2\xa5\xb7\xc5\xc7\xf8\xd3\xf2";  // 播放区域

inline constexpr std::string_view kCsvYes = "\xca\xc7";  // 是
inline constexpr std::string_view kCsvNo = "\xb7\xf1";  // 否
inline constexpr std::string_view kCsvAllYear = "\xc8\xab\xc4\xea";  // 全年

// "第3行：开始时间“8：6”无效" and "第3行：引号没有结束".
inline constexpr std::string_view kCsvRowPrefix = "\xb5\xda";  // 第
inline constexpr std::string_view kCsvRowSuffix = "\xd0\xd0\xa3\xba";  // 行：
inline constexpr std::string_view kCsvOpenQuote = "\xa1\xb0";  // “
inline constexpr std::string_view kCsvCloseQuote = "\xa1\xb1";  // ”
inline constexpr std::string_view kCsvInvalid = "\xce\xde\xd0\xa7";  // 无效
inline constexpr std::string_view kCsvUnclosedQuote = "\xd2\xfd\xba\xc5\xc3\xbb\xd3\xd0\xbd\xe1\xca\xf8";  // 引号没有结束

}  // namespace qom
