// How the profile functions read one INI line: the blanks they trim around
// names and values, the zero character that ends them, headers and keys.
// Shared by the INI document and the test of a file's encoding.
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

// Arguments reach the profile functions as C strings.
constexpr std::string_view CutAtZeroByte(std::string_view s) { return s.substr(0, s.find('\0')); }

// What one line is to the profile functions; the views point into the text.
struct IniLineMeaning {
  bool blank = true;
  bool header = false;
  std::string_view name;
  std::string_view value;
  bool hasValue = false;
};

namespace ini_steps {

// How the scans below step from one character to the next: over whole GBK
// characters, or byte by byte in a text that holds no lead byte, where the
// two are the same steps (one rule, and a quicker loop for ASCII lines).
struct Gbk {
  static constexpr size_t At(std::string_view s, size_t i) { return GbkCharLength(s, i); }
};
struct Bytes {
  static constexpr size_t At(std::string_view, size_t) { return 1; }
};

constexpr bool HasNoLeadByte(std::string_view s) {
  for (char c : s) {
    if (IsGbkLeadByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

template <typename Step>
constexpr std::string_view TrimBlanks(std::string_view s) {
  s = TrimProfileBlanksLeft(s);
  size_t end = 0;  // end of the last character that is not a blank
  for (size_t i = 0; i < s.size();) {
    const size_t n = Step::At(s, i);
    if (n == 2 || !IsProfileBlank(s[i])) end = i + n;
    i += n;
  }
  return s.substr(0, end);
}

template <typename Step>
constexpr std::string_view CutAtZero(std::string_view s) {
  for (size_t i = 0; i < s.size(); i += Step::At(s, i)) {
    if (s[i] == '\0') return s.substr(0, i);
  }
  return s;
}

template <typename Step>
constexpr IniLineMeaning Classify(std::string_view text) {
  IniLineMeaning m;
  const std::string_view t = TrimBlanks<Step>(text);
  if (t.empty()) return m;
  m.blank = false;
  if (t[0] == '[') {
    size_t close = std::string_view::npos;
    for (size_t i = 1; i < t.size(); i += Step::At(t, i)) {
      if (t[i] == ']') close = i;
    }
    if (close != std::string_view::npos) {
      m.header = true;
      m.name = CutAtZero<Step>(TrimBlanks<Step>(t.substr(1, close - 1)));
      return m;
    }
  }
  for (size_t i = 0; i < t.size(); i += Step::At(t, i)) {
    if (t[i] == '=') {
      m.name = CutAtZero<Step>(TrimBlanks<Step>(t.substr(0, i)));
      m.value = CutAtZero<Step>(TrimProfileBlanksLeft(t.substr(i + 1)));
      m.hasValue = true;
      return m;
    }
  }
  m.name = CutAtZero<Step>(t);
  return m;
}

}  // namespace ini_steps

// Both ends; a trail byte that looks like a blank is part of its character.
constexpr std::string_view TrimProfileBlanks(std::string_view s) { return ini_steps::TrimBlanks<ini_steps::Gbk>(s); }

// Names and values read from the file end at a zero character.
constexpr std::string_view CutAtZeroChar(std::string_view s) { return ini_steps::CutAtZero<ini_steps::Gbk>(s); }

// A header runs to the last ']' of its line; a key's name ends at the first
// '='; a line of neither is a key without a value.
constexpr IniLineMeaning ClassifyIniLine(std::string_view text) {
  return ini_steps::HasNoLeadByte(text) ? ini_steps::Classify<ini_steps::Bytes>(text)
                                        : ini_steps::Classify<ini_steps::Gbk>(text);
}

}  // namespace qom
