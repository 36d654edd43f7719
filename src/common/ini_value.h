// A key's value as the profile read function hands it to its caller.
#pragma once

#include <cstddef>
#include <string_view>

namespace qom {

// The longest value a read gives: the profile function is called with room
// for 10240 bytes, the terminating zero included.
constexpr size_t kIniValueLimit = 10239;

// One pair of matching quotes around the value is removed, then it is cut to
// what fits the caller's buffer of kIniValueLimit + 1 bytes.
std::string_view IniValueAsRead(std::string_view value);

}  // namespace qom
