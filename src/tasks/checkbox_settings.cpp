#include "tasks/checkbox_settings.h"

#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"

namespace qom {
namespace {

const char kSection[] = "选择框";

}  // namespace

bool IsInSkipList(std::string_view name, std::string_view skipList) {
  if (skipList.empty()) return false;
  for (const std::string& piece : SplitGbk(skipList, '|')) {
    if (piece == name) return true;
  }
  return false;
}

bool SaveCheckBoxSettings(FileSystem& fs, const std::string& path,
                          const std::vector<CheckBoxState>& boxes, std::string_view skipList) {
  std::vector<IniEntry> entries;
  for (const CheckBoxState& box : boxes) {
    if (!IsInSkipList(box.name, skipList)) entries.push_back({kSection, box.name, BoolToText(box.checked)});
  }
  if (entries.empty()) return true;
  return IniWriteAll(fs, path, entries);
}

std::vector<CheckBoxChange> LoadCheckBoxSettings(FileSystem& fs, const std::string& path,
                                                 const std::vector<std::string>& names, FileRead* read) {
  std::vector<IniKey> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back({kSection, name});
  const std::vector<std::string> values = IniReadAll(fs, path, keys, read);
  std::vector<CheckBoxChange> changes;
  changes.reserve(values.size());
  for (const std::string& value : values) {
    if (value.empty()) {
      changes.push_back(CheckBoxChange::LeaveAsIs);
    } else {
      changes.push_back(value == BoolToText(false) ? CheckBoxChange::Clear : CheckBoxChange::Tick);
    }
  }
  return changes;
}

CheckBoxSettingsPath ResolveCheckBoxSettingsPath(const std::string& path,
                                                 const std::string& runDirectory) {
  if (!path.empty()) return {path, {}};
  const std::string folder = runDirectory + "\\data";
  return {folder + "\\setsoft.ini", folder};
}

}  // namespace qom
