#include "tasks/enabled_flags.h"

#include <optional>
#include <vector>

#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"

namespace qom {
namespace {

const char kSection[] = "列表框单选";

// The row's index as a number, spelled as RealToText spells it.
std::string RowKey(size_t row) { return WholeRealToText(row); }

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
  if (rows.empty()) return FileRead::Missing;  // no key to read: the file is not opened
  IniDocument doc;
  const FileRead read = IniLoad(fs, path, doc);
  // What a read of each row's key gives, from one pass over the section's
  // keys: a row whose key is not there reads the empty text, which is 0.
  std::vector<int32_t> values(rows.size(), TextToInt({}));
  for (const IniDocument::KeyValue& key : doc.KeyValues(kSection)) {
    const std::optional<uint64_t> row = WholeRealFromText(key.foldedName);
    if (row && *row < rows.size()) values[*row] = TextToInt(key.value);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    // Brought into range first: StateImageForFlag adds one to the flag.
    rows[r].stateImage = StateImageForFlag(FlagFromFileValue(values[r]));
  }
  return read;
}

}  // namespace qom
