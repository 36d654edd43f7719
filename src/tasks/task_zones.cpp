/*
 * Reads each row's zones from the days file and writes back only the keys whose meaning has
 * changed. Loading and updating share one pass over the section, which parts the keys into rows of
 * the table and rows past its end. A row that rings on this PC only has two forms, an empty list
 * and {0}: reading settles on the empty one, while comparing and writing go through {0}.
 */
#include "tasks/task_zones.h"

#include <algorithm>
#include <map>

#include "common/ini.h"
#include "common/text.h"
#include "tasks/row_key.h"
#include "tasks/task_days_file.h"
#include "tasks/zone_file.h"
#include "tasks/zone_texts.h"

namespace qom {
namespace {

const TaskZones kThisPcOnly = {0};

const TaskZones& Meaning(const TaskZones& zones) { return zones.empty() ? kThisPcOnly : zones; }

// A key past the table's end that names a row as RowKey writes it.
std::optional<size_t> RowOfKey(std::string_view key) {
  // Nine digits at most keep the sum below from overflowing a 32-bit size_t.
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  size_t row = 0;
  for (char c : key) {
    if (!IsDigit(c)) return std::nullopt;
    row = row * 10 + static_cast<size_t>(c - '0');
  }
  return row;
}

struct FileRows {
  TaskZonesList table;
  std::map<size_t, TaskZones> pastEnd;
};

FileRows ReadFileRows(const IniDocument& doc, size_t rowCount) {
  FileRows rows;
  rows.table.resize(rowCount);
  doc.ForEachKey(kTaskZonesSection, [&](std::string_view name, std::string_view value) {
    // An unreadable value becomes an empty list, so an update leaves its text alone unless the row
    // now needs network zones.
    TaskZones zones = ParseTaskZones(value).value_or(TaskZones{});
    if (zones == kThisPcOnly) zones.clear();  // as a row without the key
    if (const std::optional<uint64_t> r = WholeRealFromText(name); r && *r < rowCount) {
      rows.table[*r] = std::move(zones);
    } else if (const std::optional<size_t> past = RowOfKey(name); past && *past >= rowCount) {
      rows.pastEnd[*past] = std::move(zones);
    }
  });
  return rows;
}

}  // namespace

bool RingsOnThisPc(const TaskZones& zones) {
  return zones.empty() || std::find(zones.begin(), zones.end(), 0) != zones.end();
}

std::vector<int> NetworkZones(const TaskZones& zones) {
  std::vector<int> network;
  for (int z : zones) {
    if (z != 0) network.push_back(z);
  }
  return network;
}

bool SameZones(const TaskZones& a, const TaskZones& b) { return Meaning(a) == Meaning(b); }

std::string TaskZonesText(const TaskZones& zones) {
  std::string text;
  for (int z : Meaning(zones)) {
    if (!text.empty()) text += ",";
    text += IntToText(z);
  }
  return text;
}

std::optional<TaskZones> ParseTaskZones(std::string_view text) {
  TaskZones zones;
  size_t i = 0;
  while (true) {
    SkipFieldBlanks(text, i);
    size_t digits = 0;
    int n = 0;
    while (i < text.size() && IsDigit(text[i]) && digits < 3) n = n * 10 + (text[i++] - '0'), ++digits;
    // A fourth digit fails the text, so "064" is 64 but "0064" is refused. A trailing comma or an
    // empty text ends here too, with no digits read.
    if (digits == 0 || (i < text.size() && IsDigit(text[i])) || n > kZoneCount) return std::nullopt;
    zones.push_back(n);
    SkipFieldBlanks(text, i);
    if (i == text.size()) break;
    if (text[i] != ',') return std::nullopt;
    ++i;
  }
  // unique drops only neighbours, so the sort comes first: "3,1,3" gives {1,3}. SameZones compares
  // element by element and relies on this order.
  std::sort(zones.begin(), zones.end());
  zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
  return zones;
}

TaskZonesList ReadTaskZones(std::string_view fileBytes, size_t rowCount) {
  if (fileBytes.empty()) return TaskZonesList(rowCount);
  return ReadTaskZones(IniDocument(fileBytes, kTaskDaysFileSections), rowCount);
}

TaskZonesList ReadTaskZones(const IniDocument& doc, size_t rowCount) { return ReadFileRows(doc, rowCount).table; }

std::string UpdateTaskZones(std::string_view fileBytes, const TaskZonesList& list, PastEndZones pastEnd) {
  IniDocument doc(fileBytes, kTaskDaysFileSections);
  // Taken before the first Set, so every comparison is with what the file meant on arrival.
  const FileRows rows = ReadFileRows(doc, list.size());
  for (size_t r = 0; r < list.size(); ++r) {
    if (!SameZones(rows.table[r], list[r])) doc.Set(kTaskZonesSection, RowKey(r), TaskZonesText(list[r]));
  }
  if (pastEnd == PastEndZones::Reset) {
    for (const auto& [r, zones] : rows.pastEnd) {
      // With three rows left, a key "4" holding "1,2" becomes "0".
      if (!SameZones(zones, kThisPcOnly)) doc.Set(kTaskZonesSection, RowKey(r), TaskZonesText(kThisPcOnly));
    }
  }
  return doc.Serialize();
}

}  // namespace qom
