/*
 * Turns zone numbers into display names and builds the Add tab's choices as two parallel vectors,
 * where the text and the number at one index belong together. Number 0 stands for this PC
 * throughout.
 */
#include "program/zone_choice.h"

#include <algorithm>

#include "common/gbk_literals.h"
#include "common/text.h"

namespace qom {
namespace {

std::string ZoneNameOf(int number, const Zones& known) {
  if (number == 0) return kThisPcZoneName;
  for (const Zone& zone : known) {
    if (zone.number == number) return zone.name;
  }
  return "区域" + IntToText(number);
}

}  // namespace

std::string TaskZonesNames(const TaskZones& zones, const Zones& known) {
  // The empty result is what DaysAndZonesCellText tests to leave the days' text without a zone
  // suffix.
  if (NetworkZones(zones).empty()) return "";
  std::string text;
  for (int number : zones) {
    if (!text.empty()) text += "、";
    text += ZoneNameOf(number, known);
  }
  return text;
}

std::string DaysAndZonesCellText(const std::string& daysText, const TaskZones& zones, const Zones& known) {
  const std::string names = TaskZonesNames(zones, known);
  return names.empty() ? daysText : daysText + "；" + names;
}

ZoneChoices MakeZoneChoices(const Zones& known, const TaskZones& shown) {
  ZoneChoices choices;
  choices.items.push_back(kThisPcZoneName);
  choices.numbers.push_back(0);
  for (const Zone& zone : known) {
    choices.items.push_back(zone.enabled ? zone.name : zone.name + "（停用）");
    choices.numbers.push_back(zone.number);
  }
  // The search also covers numbers added by this loop, so 0, a known zone or a repeated unknown
  // number is listed once.
  for (int number : shown) {
    if (std::find(choices.numbers.begin(), choices.numbers.end(), number) != choices.numbers.end()) continue;
    choices.items.push_back(ZoneNameOf(number, known));
    choices.numbers.push_back(number);
  }
  return choices;
}

}  // namespace qom
