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
#include "common/text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A separator counts only where a character begins: the second byte of a
// GBK character may be "\\" and is no separator.
bool HasSeparator(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += qom::GbkCharLength(name, i)) {
    if (qom::GbkCharLength(name, i) == 1 && (name[i] == '\\' || name[i] == '/' || name[i] == ':')) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = qom::CommitRecordNames(bytes);
  for (const std::string& name : names) {
    Check(!name.empty());
    Check(!HasSeparator(name));
  }
  Check(qom::CommitRecordNames(qom::CommitRecordBytes(names)) == names);
  return 0;
}
