/*
 * Checks the line scanner that works straight on a file's bytes. One test requires the lines to
 * tile the input without gaps and to be classified as expected; the other requires the names and
 * values it finds to be the ones an IniDocument parsed from the same bytes returns.
 */
#include "common/ini_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ini.h"

namespace qom {
namespace {

TEST(IniLinesTest, ClassifiesEachLineAndCoversEveryByte) {
  const std::string file = "; c\r\n[ Sec ]\r\n key = v a l \n\r\nnovalue\r[open\n=x\n\x81\nlast=1";
  const std::vector<IniLine> lines = ScanIniLines(file);
  struct Want {
    IniLineKind kind;
    const char* name;
    const char* value;
    bool hasValue;
  } want[] = {
      {IniLineKind::Key, "; c", "", false},     {IniLineKind::Header, "Sec", "", false},
      {IniLineKind::Key, "key", "v a l", true}, {IniLineKind::Blank, "", "", false},
      {IniLineKind::Key, "novalue", "", false}, {IniLineKind::Key, "[open", "", false},
      {IniLineKind::Key, "", "x", true},        {IniLineKind::Key, "\x81\n" "last", "1", true},
  };
  ASSERT_EQ(lines.size(), std::size(want));
  // Sum of the sizes so far. Each line must start exactly there, which rules out gaps and
  // overlaps, and the final sum must be the file size.
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].offset, at) << i;
    at += lines[i].size;
    EXPECT_EQ(lines[i].kind, want[i].kind) << i;
    EXPECT_EQ(lines[i].name, want[i].name) << i;
    EXPECT_EQ(lines[i].value, want[i].value) << i;
    EXPECT_EQ(lines[i].hasValue, want[i].hasValue) << i;
  }
  EXPECT_EQ(at, file.size());
  // The size counts the line break and textSize does not, so the LF after "v a l " leaves 1; a
  // CRLF would leave 2.
  EXPECT_EQ(lines[2].size - lines[2].textSize, 1u);
}

TEST(IniLinesTest, FindsTheKeysThatIniDocumentReads) {
  const std::string file = "[a]\r\n k1 = one\r\nK2=two\r\n[b]\r\nk1=three\r\n";
  const IniDocument doc(file);
  std::string section;
  for (const IniLine& line : ScanIniLines(file)) {
    // Keys carry no section of their own, so the last header seen supplies it for the lookup.
    if (line.kind == IniLineKind::Header) section = std::string(line.name);
    if (line.kind == IniLineKind::Key) {
      EXPECT_EQ(doc.Get(section, line.name), line.value) << line.name;
    }
  }
  EXPECT_TRUE(IniNamesMatch("Key", "kEY"));
  EXPECT_FALSE(IniNamesMatch("\x81" "A", "\x81" "a"));  // a trail byte is no letter
}

}  // namespace
}  // namespace qom
