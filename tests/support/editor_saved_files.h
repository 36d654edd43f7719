// A text file as an editor saves it in UTF-16 LE or UTF-8, each with its
// byte-order mark. Tests spell the texts in the source's own characters, so
// they do not depend on the conversion under test.
#pragma once

#include <string>
#include <string_view>

namespace qom::test {

inline std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

inline std::string Utf8File(std::u8string_view text) {
  return "\xEF\xBB\xBF" + std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace qom::test
