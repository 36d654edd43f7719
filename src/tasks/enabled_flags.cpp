#include "tasks/enabled_flags.h"

#include <vector>

#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"

namespace qom {
namespace {

const char kSection[] = "列表框单选";

std::string RowKey(size_t row) { return RealToText(static_cast<double>(row)); }

}  // namespace

int32_t FlagFromFileValue(int32_t value) {
  if (value < -1) return -1;
  if (value > 14) return static_cast<int32_t>((static_cast<int64_t>(value) + 1) % 16) - 1;
  return value;
}

bool SaveEnabledFlags(FileSystem& fs, const std::string& path, const TaskRows& rows) {
  if (rows.empty()) return true;
  std::vector<IniEntry> entries;
  entries.reserve(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    entries.push_back({kSection, RowKey(r), IntToText(rows[r].EnabledFlag())});
  }
  return IniWriteAll(fs, path, entries);
}

FileRead LoadEnabledFlags(FileSystem& fs, const std::string& path, TaskRows& rows) {
  std::vector<IniKey> keys;
  keys.reserve(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) keys.push_back({kSection, RowKey(r)});
  FileRead read = FileRead::Missing;
  const std::vector<std::string> values = IniReadAll(fs, path, keys, &read);
  for (size_t r = 0; r < rows.size(); ++r) {
    const int32_t value = TextToInt(values[r]);
    // Brought into range first: StateImageForFlag adds one to the flag.
    rows[r].stateImage = StateImageForFlag(FlagFromFileValue(value));
  }
  return read;
}

}  // namespace qom
