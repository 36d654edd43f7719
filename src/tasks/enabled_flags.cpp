#include "tasks/enabled_flags.h"

#include <optional>
#include <vector>

#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"
#include "tasks/row_key.h"

namespace qom {
namespace {

const char kSection[] = "列表框单选";
// The file's only section, by which a file saved as UTF-8 without a mark is told.
const std::string_view kSections[] = {kSection};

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
  return IniWriteAll(fs, path, entries, kSections);
}

std::string UpdateEnabledFlags(std::string_view fileBytes, const TaskRows& rows) {
  std::vector<int32_t> flags;
  flags.reserve(rows.size());
  for (const TaskRow& row : rows) flags.push_back(row.EnabledFlag());
  return UpdateEnabledFlags(fileBytes, flags);
}

std::string UpdateEnabledFlags(std::string_view fileBytes, std::span<const int32_t> flags) {
  IniDocument doc(fileBytes);
  bool changed = false;
  for (size_t r = 0; r < flags.size(); ++r) changed = doc.Set(kSection, RowKey(r), IntToText(flags[r])) || changed;
  return changed ? doc.Serialize() : std::string(fileBytes);
}

FileRead LoadEnabledFlags(FileSystem& fs, const std::string& path, TaskRows& rows) {
  if (rows.empty()) return FileRead::Missing;  // no key to read: the file is not opened
  IniDocument doc;
  const FileRead read = IniLoad(fs, path, doc, kSections);
  // Brought into range first: StateImageForFlag adds one to the flag.
  auto stateImage = [](std::string_view value) { return StateImageForFlag(FlagFromFileValue(TextToInt(value))); };
  // What a read of each row's key gives, from one pass over the section's
  // keys: a row whose key is not there reads the empty text.
  const int32_t missing = stateImage({});
  for (TaskRow& row : rows) row.stateImage = missing;
  doc.ForEachKey(kSection, [&](std::string_view name, std::string_view value) {
    const std::optional<uint64_t> row = WholeRealFromText(name);
    if (row && *row < rows.size()) rows[*row].stateImage = stateImage(value);
  });
  return read;
}

}  // namespace qom
