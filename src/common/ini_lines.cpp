#include "common/ini_lines.h"

#include "common/ini_blanks.h"
#include "common/text.h"

// The same rules as ini.cpp: a GBK lead byte takes the next byte with it
// (a line break too), the profile functions' blanks are trimmed, a header
// runs to the last ']' of its line, names end at a zero character.

namespace qom {
namespace {

void Classify(std::string_view text, IniLine& line) {
  const IniLineMeaning m = ClassifyIniLine(text);
  if (m.blank) return;
  line.kind = m.header ? IniLineKind::Header : IniLineKind::Key;
  line.name = m.name;
  line.value = m.value;
  line.hasValue = m.hasValue;
}

}  // namespace

std::vector<IniLine> ScanIniLines(std::string_view bytes) {
  std::vector<IniLine> lines;
  size_t start = 0;
  size_t i = 0;
  auto add = [&](size_t textEnd, size_t end) {
    IniLine line;
    line.offset = start;
    line.textSize = textEnd - start;
    line.size = end - start;
    Classify(bytes.substr(start, line.textSize), line);
    lines.push_back(line);
    start = end;
  };
  while (i < bytes.size()) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      const size_t n = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
      add(i, i + n);
      i += n;
    } else {
      i += GbkCharLength(bytes, i);
    }
  }
  if (start < bytes.size()) add(bytes.size(), bytes.size());
  return lines;
}

bool IniNamesMatch(std::string_view a, std::string_view b) { return EqualsAsciiNoCase(a, b); }

}  // namespace qom
