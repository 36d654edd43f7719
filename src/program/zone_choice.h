// The Add tab's choice of where a task rings: this PC's sound card
// ("本机", item 0) and each zone of the zone file, in any combination; and
// the zones as the Home list's days cell names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tasks/task_zones.h"
#include "tasks/zone_file.h"

namespace qom {

inline constexpr const char* kThisPcZoneName = "\xb1\xbe\xbb\xfa";  // 本机

// A list of items that can each be chosen or not. All texts are GBK.
class ZoneChoiceView {
 public:
  virtual ~ZoneChoiceView() = default;
  // Replaces the items; none is chosen after it.
  virtual void ShowZoneChoices(const std::vector<std::string>& items) = 0;
  virtual bool ZoneChoiceChosen(int32_t item) = 0;
  virtual void SetZoneChoiceChosen(int32_t item, bool chosen) = 0;
};

// "本机、教学楼、区域7" (a number the zone file does not have by its
// section's name); "" for zones that mean this PC only.
std::string TaskZonesNames(const TaskZones& zones, const Zones& known);
// The days cell's text: the days' text, and after it "；" and the zones'
// names when they are not this PC only.
std::string DaysAndZonesCellText(const std::string& daysText, const TaskZones& zones, const Zones& known);

// The items the view shows and the zone number of each: 本机 (0) first,
// then the known zones by number, then numbers the task names that the file
// does not have (kept, so saving a task does not lose them).
struct ZoneChoices {
  std::vector<std::string> items;
  std::vector<int> numbers;
};
ZoneChoices MakeZoneChoices(const Zones& known, const TaskZones& shown);

}  // namespace qom
