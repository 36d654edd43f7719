/*
 * Maps the window's check-box states and power-off time to INI entries and back, through
 * IniWriteAll and IniReadAll, with no state kept between calls. Saving gathers the entries of both
 * sections first and hands them over in a single write. Loading is split in two: the boxes and the
 * power-off time are fetched by separate functions, each of which reads the file itself.
 */
#include "tasks/checkbox_settings.h"

#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"

namespace qom {
namespace {

const char kSection[] = "选择框";
const char kPowerOffSection[] = "定时关机";
const char kHourKey[] = "时";
const char kMinuteKey[] = "分";
// Both sections of the file, by which a file saved as UTF-8 without a mark is told.
const std::string_view kSections[] = {kSection, kPowerOffSection};

// Plain decimal digits (the INI read has trimmed the blanks) naming a
// number from 0 to last; anything else is no value.
std::optional<int> DecimalUpTo(const std::string& text, int last) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after every digit, so a long run of digits stops before value can overflow: with
    // last 23, "240" ends at 24. Leading zeros pass, so "07" gives 7.
    if (value > last) return std::nullopt;
  }
  return value;
}

}  // namespace

bool SaveCheckBoxSettings(FileSystem& fs, const std::string& path,
                          const std::vector<CheckBoxState>& boxes, const PowerOffTime& powerOffTime) {
  std::vector<IniEntry> entries;
  for (const CheckBoxState& box : boxes) entries.push_back({kSection, box.name, BoolToText(box.checked)});
  if (powerOffTime.hour) entries.push_back({kPowerOffSection, kHourKey, IntToText(*powerOffTime.hour)});
  if (powerOffTime.minute) entries.push_back({kPowerOffSection, kMinuteKey, IntToText(*powerOffTime.minute)});
  if (entries.empty()) return true;
  return IniWriteAll(fs, path, entries, kSections);
}

std::vector<CheckBoxChange> LoadCheckBoxSettings(FileSystem& fs, const std::string& path,
                                                 const std::vector<std::string>& names, FileRead* read) {
  std::vector<IniKey> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back({kSection, name});
  const std::vector<std::string> values = IniReadAll(fs, path, keys, read, kSections);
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

PowerOffTime LoadPowerOffTime(FileSystem& fs, const std::string& path) {
  const std::vector<std::string> values =
      IniReadAll(fs, path, {{kPowerOffSection, kHourKey}, {kPowerOffSection, kMinuteKey}}, nullptr, kSections);
  // The values come back in the order of the keys asked for, hour then minute. Each is judged
  // alone: "25" and "30" give no hour but minute 30.
  return {DecimalUpTo(values[0], 23), DecimalUpTo(values[1], 59)};
}

}  // namespace qom
