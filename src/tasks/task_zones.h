// Which zones each task rings in: zone numbers (0 is this PC's sound card),
// kept in qomin4.ini beside the days in the section "播放区域", keyed by
// row as the days are ("0,1,3"). A row without the key plays on this PC
// only, as every row did before there were zones.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qom {

class IniDocument;

// Sorted, each number once; empty means this PC only.
using TaskZones = std::vector<int>;
using TaskZonesList = std::vector<TaskZones>;

// What the zones mean to the player: this PC's sound card rings.
bool RingsOnThisPc(const TaskZones& zones);
// The zones on the network (every number but 0).
std::vector<int> NetworkZones(const TaskZones& zones);
// Two lists that ring in the same places ("" and "0" alike).
bool SameZones(const TaskZones& a, const TaskZones& b);

// "0,1,3"; the text of zones that mean this PC only is "0".
std::string TaskZonesText(const TaskZones& zones);
// Numbers 0 to 64 with commas, blanks around them skipped, in any order
// and repeated; none for any other text (read then as no key).
std::optional<TaskZones> ParseTaskZones(std::string_view text);

// One list per row from the file's bytes; a missing key, a bad text or
// "0" is this PC only (an empty list).
TaskZonesList ReadTaskZones(std::string_view fileBytes, size_t rowCount);
// The same from the days file's document (made with kTaskDaysFileSections).
TaskZonesList ReadTaskZones(const IniDocument& doc, size_t rowCount);

// What a save does to the keys of rows past the table's end (as the days'
// PastEndRows): set to mean this PC only, or kept.
enum class PastEndZones { Reset, Keep };

// The bytes after bringing the section in step with list: a key is written
// only where the file does not already mean the row's zones, so every
// other line stays as it is, and nothing is added for a table that rings
// on this PC only.
std::string UpdateTaskZones(std::string_view fileBytes, const TaskZonesList& list,
                            PastEndZones pastEnd = PastEndZones::Reset);

}  // namespace qom
