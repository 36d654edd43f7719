// fuzz-sources: common/file_set_commit.cpp common/ini.cpp common/text.cpp
// Reads any bytes as the record of an interrupted save: every name it gives
// is a plain file name, and a record written for those names reads back as
// them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_set_commit.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = qom::CommitRecordNames(bytes);
  for (const std::string& name : names) {
    Check(!name.empty());
    Check(name.find_first_of("\\/:") == std::string::npos);
  }
  Check(qom::CommitRecordNames(qom::CommitRecordBytes(names)) == names);
  return 0;
}
