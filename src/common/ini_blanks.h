// The blanks the profile functions trim around INI names and values, shared
// by the INI document and the line reader.
#pragma once

#include <string_view>

#include "common/text.h"

namespace qom {

// Tab, line feed, vertical tab, form feed, carriage return, the DOS
// end-of-file mark and the space. The full-width blank is not one of them.
constexpr bool IsProfileBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x09 && u <= 0x0D) || u == 0x1A || u == 0x20;
}

constexpr std::string_view TrimProfileBlanksLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsProfileBlank(s[i])) ++i;
  return s.substr(i);
}

// Both ends; a trail byte that looks like a blank is part of its character.
constexpr std::string_view TrimProfileBlanks(std::string_view s) {
  s = TrimProfileBlanksLeft(s);
  size_t end = 0;  // end of the last character that is not a blank
  for (size_t i = 0; i < s.size();) {
    const size_t n = GbkCharLength(s, i);
    if (n == 2 || !IsProfileBlank(s[i])) end = i + n;
    i += n;
  }
  return s.substr(0, end);
}

}  // namespace qom
