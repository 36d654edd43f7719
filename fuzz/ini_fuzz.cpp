// fuzz-sources: common/ini.cpp, common/gbk_unicode_iconv.cpp
// Parses any bytes as an INI file, reads and writes keys, and checks that
// the bytes survive, that many writes to one document give what writing
// and re-reading the file each time gives, that reads stay in bounds and
// that reading a section's keys at once gives what reading each gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/ini.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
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
  return 0;
}
