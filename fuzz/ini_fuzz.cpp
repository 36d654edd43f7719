// fuzz-sources: common/ini.cpp, common/ini_file.cpp, common/ini_key_index.cpp, common/ini_value.cpp, common/ini_text.cpp, common/gbk_unicode_iconv.cpp
// Parses any bytes as an INI file, reads and writes keys, and checks that
// the bytes survive, that many writes to one document give what writing
// and re-reading the file each time gives, that reads stay in bounds and
// that reading a section's keys at once gives what reading each gives;
// then, told the sections of the program's files (so that a file saved as
// UTF-8 without a mark is read as such), that writes into those sections
// read back and keep the file in the encoding it was read in.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The sections of the program's INI files, in GBK.
constexpr std::string_view kProgramSections[] = {
    "\xc1\xd0\xb1\xed\xbf\xf2\xb5\xa5\xd1\xa1",                  // 列表框单选
    "\xd1\xa1\xd4\xf1\xbf\xf2",                                  // 选择框
    "\xb6\xa8\xca\xb1\xb9\xd8\xbb\xfa",                          // 定时关机
    "\xb2\xa5\xb7\xc5\xc8\xd5\xc6\xda",                          // 播放日期
    "\xbd\xda\xbc\xd9\xc8\xd5\xb2\xbb\xb2\xa5\xb7\xc5",          // 节假日不播放
    "\xd3\xd0\xd0\xa7\xc8\xd5\xc6\xda",                          // 有效日期
    "\xd0\xdd\xcf\xa2\xc8\xd5",                                  // 休息日
    "\xc9\xcf\xb0\xe0\xc8\xd5",                                  // 上班日
    "\xcd\xa3\xc1\xe5\xc8\xd5",                                  // 停铃日
};

struct LineCopy {
  qom::IniLineKind kind;
  std::string text, ending, name, value;
  bool hasValue;
  bool operator==(const LineCopy&) const = default;
};

std::vector<LineCopy> LinesOf(const qom::IniDocument& doc) {
  std::vector<LineCopy> lines;
  doc.ForEachLine([&](size_t number, const qom::IniLineInfo& line) {
    Check(number == lines.size());
    lines.push_back({line.kind, std::string(line.text), std::string(line.ending), std::string(line.name),
                     std::string(line.value), line.hasValue});
  });
  return lines;
}

// What the document holds is what its bytes read as, line by line and key
// by key.
void CheckReadsAsItsBytes(const qom::IniDocument& doc) {
  const qom::IniDocument reread(doc.Serialize(), kProgramSections);
  Check(reread.Serialize() == doc.Serialize());
  const std::vector<LineCopy> lines = LinesOf(doc);
  Check(lines == LinesOf(reread));
  std::string section;
  for (const LineCopy& line : lines) {
    if (line.kind == qom::IniLineKind::Header) section = line.name;
    if (line.kind == qom::IniLineKind::Key) Check(doc.Get(section, line.name) == reread.Get(section, line.name));
  }
}

bool IsPlainName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string file = input.ConsumeRandomLengthString(8192);
  qom::IniDocument doc(file);
  Check(doc.Serialize() == file);

  std::string oneAtATime = file;
  for (int op = 0; op < 8 && input.remaining_bytes() > 0; ++op) {
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    if (input.ConsumeBool()) {
      Check(doc.Get(section, key).size() <= qom::kIniValueLimit);
      // The one-pass read of a section gives what single reads give.
      doc.ForEachKey(section, [&](std::string_view name, std::string_view value) { Check(value == doc.Get(section, name)); });
      continue;
    }
    const std::string value = input.ConsumeRandomLengthString(64);
    doc.Set(section, key, value);
    qom::IniDocument single(oneAtATime);
    single.Set(section, key, value);
    oneAtATime = single.Serialize();
    Check(doc.Serialize() == oneAtATime);
    const qom::IniDocument reread(oneAtATime);
    Check(doc.Get(section, key) == reread.Get(section, key));
    if (IsPlainName(section) && IsPlainName(key) && IsPlainName(value)) Check(reread.Get(section, key) == value);
  }

  qom::IniDocument told(file, kProgramSections);
  Check(told.Serialize() == file);
  const qom::IniEncoding encoding = told.Encoding();
  for (int op = 0; op < 4 && input.remaining_bytes() > 0; ++op) {
    const std::string_view section = kProgramSections[input.ConsumeIntegralInRange<size_t>(0, std::size(kProgramSections) - 1)];
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(64);
    told.Set(section, key, value);
    const qom::IniDocument reread(told.Serialize(), kProgramSections);
    Check(reread.Get(section, key) == told.Get(section, key));
    Check(reread.Serialize() == told.Serialize());
    Check(reread.Encoding() == encoding && told.Encoding() == encoding);
  }

  // Lines removed and keys added beside others of their name: the lines
  // left keep their bytes (in a GBK file, the bytes are the lines).
  for (int op = 0; op < 4 && input.remaining_bytes() > 0; ++op) {
    if (input.ConsumeBool()) {
      const std::vector<LineCopy> before = LinesOf(told);
      std::vector<size_t> numbers;
      for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n) {
        numbers.push_back(input.ConsumeIntegralInRange<size_t>(0, before.size() + 1));
      }
      std::string kept;
      for (size_t l = 0; l < before.size(); ++l) {
        if (std::find(numbers.begin(), numbers.end(), l) == numbers.end()) kept += before[l].text + before[l].ending;
      }
      const bool goes = std::any_of(numbers.begin(), numbers.end(), [&](size_t n) { return n < before.size(); });
      const std::string unchanged = told.Serialize();
      const bool removed = told.RemoveLines(numbers);
      Check(!removed || goes);
      if (goes && !removed) {
        // Only a GBK file that the bytes left would tell UTF-8 keeps its lines.
        Check(told.Encoding() == qom::IniEncoding::Gbk && told.Serialize() == unchanged);
        Check(qom::DetectIniForm(kept, kProgramSections).encoding != qom::IniEncoding::Gbk);
      }
      // A line left first that starts as a byte-order mark gets a blank
      // line before it, so that the file is still read as GBK.
      const bool marked = kept.starts_with("\xEF\xBB\xBF") || kept.starts_with("\xFF\xFE");
      if (removed && told.Encoding() == qom::IniEncoding::Gbk) Check(told.Serialize() == (marked ? "\r\n" + kept : kept));
    } else {
      const std::string_view section = kProgramSections[input.ConsumeIntegralInRange<size_t>(0, std::size(kProgramSections) - 1)];
      const std::string key = input.ConsumeRandomLengthString(24);
      const std::string value = input.ConsumeRandomLengthString(64);
      const bool added = told.AddKey(section, key, value);
      if (IsPlainName(key) && IsPlainName(value)) Check(added);
    }
    CheckReadsAsItsBytes(told);
    Check(told.Encoding() == encoding);
  }
  return 0;
}
