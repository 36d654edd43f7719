// The texts of the zone file and of the task zones, written out as GBK
// bytes: the fuzz build (clang) cannot compile Chinese literals to GBK, and
// the parsers that use these are fuzzed.
#pragma once

#include <string_view>

namespace qom {

inline constexpr std::string_view kZoneSectionPrefix = "\xc7\xf8\xd3\xf2";  // 区域 (then 1 to 64)
inline constexpr std::string_view kZoneNameKey = "\xc3\xfb\xb3\xc6";        // 名称
inline constexpr std::string_view kZoneAddressKey = "\xb5\xd8\xd6\xb7";     // 地址
inline constexpr std::string_view kZonePortKey = "\xb6\xcb\xbf\xda";        // 端口
inline constexpr std::string_view kZoneCodecKey = "\xb1\xe0\xc2\xeb";       // 编码
inline constexpr std::string_view kZoneTtlKey = "TTL";
inline constexpr std::string_view kZoneLeadKey = "\xcc\xe1\xc7\xb0\xba\xc1\xc3\xeb";  // 提前毫秒
inline constexpr std::string_view kZoneEnabledKey = "\xc6\xf4\xd3\xc3";              // 启用
inline constexpr std::string_view kZoneTrueText = "\xd5\xe6";                        // 真
inline constexpr std::string_view kZoneFalseText = "\xbc\xd9";                       // 假

// "    区域设置有误，此区域不用：" + "[区域N] key=value"
inline constexpr std::string_view kZoneRejectedLog =
    "    \xc7\xf8\xd3\xf2\xc9\xe8\xd6\xc3\xd3\xd0\xce\xf3\xa3\xac\xb4\xcb\xc7\xf8\xd3\xf2\xb2\xbb\xd3\xc3\xa3\xba";

// The section of qomin4.ini that holds each task's zones.
inline constexpr std::string_view kTaskZonesSection = "\xb2\xa5\xb7\xc5\xc7\xf8\xd3\xf2";  // 播放区域

}  // namespace qom
