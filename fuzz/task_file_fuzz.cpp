// fuzz-sources: tasks/task_file.cpp
// Decodes any bytes as a task file; what comes out encodes to a file that
// decodes to the same rows and is never taken for a damaged one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tasks/task_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qom::TaskRows rows = qom::DecodeTaskFile(bytes);
  const std::string encoded = qom::EncodeTaskFile(rows);
  const qom::TaskRows again = qom::DecodeTaskFile(encoded);
  if (again.size() != rows.size()) std::abort();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (again[r].cells != rows[r].cells || again[r].value != rows[r].value || again[r].stateImage != 1) std::abort();
  }
  if (qom::EncodeTaskFile(again) != encoded) std::abort();
  if (!qom::IsWholeTaskFile(encoded)) std::abort();
  // A whole file holds nothing that decoding drops.
  if (qom::IsWholeTaskFile(bytes) && rows.size() * qom::kColumnCount * 19 > size) std::abort();
  return 0;
}
