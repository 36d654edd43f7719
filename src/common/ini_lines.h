// The lines of an INI file one by one, read as IniDocument reads them, for
// files whose keys are not known in advance: IniDocument answers only for a
// named key and cannot list or remove one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qom {

enum class IniLineKind { Blank, Header, Key };

struct IniLine {
  size_t offset = 0;        // of the line's first byte in the file
  size_t size = 0;          // with the line break
  size_t textSize = 0;      // without it
  IniLineKind kind = IniLineKind::Blank;
  std::string_view name;    // section or key name, trimmed
  std::string_view value;   // key lines: the text after '=', trimmed
  bool hasValue = false;    // a key line holds an '='
};

// Every line of a GBK text, in order; the views point into it. A file in
// another encoding is brought into GBK first (ini_text.h), its mark left
// out.
std::vector<IniLine> ScanIniLines(std::string_view text);

// Section and key names match without regard to the case of ASCII letters.
bool IniNamesMatch(std::string_view a, std::string_view b);

}  // namespace qom
