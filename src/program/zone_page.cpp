/*
 * Runs the page on which zones are listed, edited, tested and stored. Each change is made on a
 * copy of the zone list and handed to Save, which writes the file first and only then replaces the
 * list in memory and calls the change callback. List rows and the in-memory zones share their
 * indices, so the list is shown anew after each successful change. Load fills both and has to run
 * before the commands have zones to work on.
 */
#include "program/zone_page.h"

#include <algorithm>
#include <utility>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"

namespace qom {
namespace {

constexpr const char* kErrorTitle = "错误：";

// Decimal digits only (blanks around them allowed), in low to high.
std::optional<int> FieldNumber(const std::string& text, int low, int high) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // Five characters at most keep the sum below 100000, so it cannot overflow; leading zeros count,
  // so "00080" passes and "000080" does not.
  if (t.empty() || t.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : t) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

// Strips only spaces, so a line break in a name survives to be refused by ReadZoneFields.
std::string Trimmed(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return std::string(t);
}

// What a new zone's fields show: the file's defaults.
const Zone kNewZone{};

}  // namespace

std::string ZoneEndpointText(const Zone& zone) {
  return ZoneAddressText(zone.address) + ":" + IntToText(zone.port);
}

std::string ZoneLineText(const Zone& zone) {
  return zone.name + "  " + ZoneEndpointText(zone) + "  " + std::string(ZoneCodecText(zone.codec)) + "  提前" +
         IntToText(zone.leadMs) + "毫秒  " + (zone.enabled ? "启用" : "停用");
}

// Stops at the first field that fails and returns its message, so one problem is reported at a
// time. The zone's number is not set here; AddZone and ChangeSelectedZone assign it.
ZoneFromFields ReadZoneFields(const ZoneFields& fields) {
  Zone zone;
  zone.name = Trimmed(fields.name);
  if (zone.name.empty()) return {std::nullopt, "请填写区域名称！"};
  // The name is a value of one line of the file.
  if (zone.name.find_first_of("\r\n") != std::string::npos) return {std::nullopt, "区域名称不能含有换行！"};
  const std::optional<uint32_t> address = ParseZoneAddress(Trimmed(fields.address));
  if (!address) return {std::nullopt, "地址须为IPv4地址，例如 239.1.2.3 或 192.168.1.20！"};
  zone.address = *address;
  const std::optional<int> port = FieldNumber(fields.port, 1024, 65534);
  // The range check comes before the cast to 16 bits, so the port cannot be cut short.
  if (!port || *port % 2 != 0) return {std::nullopt, "端口须为1024到65534之间的偶数！"};
  zone.port = static_cast<uint16_t>(*port);
  // The item index is cast straight to the codec, so the box's order must match the enum; a
  // negative index is refused here.
  if (fields.codecItem < 0 || fields.codecItem >= kZoneCodecItems) return {std::nullopt, "请选择编码！"};
  zone.codec = static_cast<ZoneCodec>(fields.codecItem);
  const std::optional<int> ttl = FieldNumber(fields.ttl, 1, 255);
  if (!ttl) return {std::nullopt, "TTL须为1到255之间的整数！"};
  zone.ttl = *ttl;
  const std::optional<int> lead = FieldNumber(fields.lead, 0, 2000);
  if (!lead) return {std::nullopt, "提前毫秒须为0到2000之间的整数！"};
  zone.leadMs = *lead;
  zone.enabled = fields.enabled;
  return {zone, ""};
}

ZonePage::ZonePage(ZonePageView& view, WindowPrompts& prompts, FileSystem& files, std::string zoneFile,
                   LogSink& log, const Clock& clock, ZoneToneSender& tones, std::function<void()> zonesChanged,
                   std::function<std::vector<int>()> tasksUse)
    : _view(view),
      _prompts(prompts),
      _files(files),
      _zoneFile(std::move(zoneFile)),
      _log(log),
      _clock(clock),
      _tones(tones),
      _zonesChanged(std::move(zonesChanged)),
      _tasksUse(std::move(tasksUse)) {}

void ZonePage::Load() {
  _zones = LoadZoneFile(_files, _zoneFile).zones;
  ShowList(-1);
  ShowFields(kNewZone);
}

void ZonePage::ShowList(int32_t selected) {
  std::vector<std::string> lines;
  lines.reserve(_zones.size());
  for (const Zone& zone : _zones) lines.push_back(ZoneLineText(zone));
  _view.ShowZones(lines);
  _view.SelectZone(selected);
}

void ZonePage::ShowFields(const Zone& zone) {
  _view.SetZoneNameText(zone.name);
  // An address of 0 is shown as an empty box.
  _view.SetZoneAddressText(zone.address == 0 ? std::string() : ZoneAddressText(zone.address));
  _view.SetZonePortText(IntToText(zone.port));
  _view.SelectZoneCodecItem(static_cast<int32_t>(zone.codec));
  _view.SetZoneTtlText(IntToText(zone.ttl));
  _view.SetZoneLeadText(IntToText(zone.leadMs));
  _view.SetZoneEnabledChecked(zone.enabled);
}

void ZonePage::Say(const std::string& text) {
  _prompts.PlayDefaultBeep();
  _prompts.ShowMessageBox(text, kErrorTitle, MessageBoxKind::Error);
}

std::optional<Zone> ZonePage::ZoneInFields() {
  const ZoneFromFields read = ReadZoneFields({_view.ZoneNameText(), _view.ZoneAddressText(), _view.ZonePortText(),
                                              _view.ZoneTtlText(), _view.ZoneLeadText(), _view.ZoneCodecItem(),
                                              _view.ZoneEnabledChecked()});
  if (!read.zone) Say(read.problem);
  return read.zone;
}

// The pointer leads into the in-memory zones and is good only until Save replaces them; callers
// copy what they need afterwards.
const Zone* ZonePage::SelectedZoneOrSay() {
  const int32_t selected = _view.SelectedZone();
  if (selected < 0 || selected >= static_cast<int32_t>(_zones.size())) {
    Say("请先在列表中选择一个区域！");
    return nullptr;
  }
  return &_zones[static_cast<size_t>(selected)];
}

// What the list shows stays what the file holds: a save that fails
// changes nothing here.
bool ZonePage::Save(const Zones& zones, const std::vector<int>& removed) {
  const bool saved = removed.empty() ? SaveZones(_files, _zoneFile, zones)
                                     : SaveZonesRemoving(_files, _zoneFile, zones, removed);
  if (!saved) {
    Say("区域文件无法保存，区域未更改！");
    return false;
  }
  // The list is replaced before the callback runs, so a listener that reads the zones finds the
  // new ones.
  _zones = zones;
  if (_zonesChanged) _zonesChanged();
  return true;
}

// An index outside the list is passed over silently here, unlike in SelectedZoneOrSay, and the
// fields keep their contents.
void ZonePage::OnZoneSelected() {
  const int32_t selected = _view.SelectedZone();
  if (selected < 0 || selected >= static_cast<int32_t>(_zones.size())) return;
  ShowFields(_zones[static_cast<size_t>(selected)]);
}

void ZonePage::AddZone() {
  std::optional<Zone> zone = ZoneInFields();
  if (!zone) return;
  // Both tables are indexed by zone number itself; slot 0 stays unused, hence the extra element.
  std::vector<bool> zoneHas(kZoneCount + 1, false), taskNames(kZoneCount + 1, false);
  for (const Zone& z : _zones) {
    if (z.number >= 1 && z.number <= kZoneCount) zoneHas[static_cast<size_t>(z.number)] = true;
  }
  if (_tasksUse) {
    for (int n : _tasksUse()) {
      if (n >= 1 && n <= kZoneCount) taskNames[static_cast<size_t>(n)] = true;
    }
  }
  // One past the last number means none found yet. Counting down without stopping leaves the
  // lowest number that neither a zone nor a task uses: with zones 1 and 3 and a task naming 2, the
  // new zone gets 4. A task that still names a missing zone is thus not tied to the new one.
  int number = kZoneCount + 1;
  for (int n = kZoneCount; n >= 1; --n) {
    if (!zoneHas[static_cast<size_t>(n)] && !taskNames[static_cast<size_t>(n)]) number = n;
  }
  // Runs only when tasks name every number that zones leave free. It stops at its first hit, so it
  // takes the highest such number.
  for (int n = kZoneCount; n >= 1 && number > kZoneCount; --n) {
    if (!zoneHas[static_cast<size_t>(n)]) number = n;
  }
  if (number > kZoneCount) {
    Say("最多可设64个区域！");
    return;
  }
  zone->number = number;
  Zones zones = _zones;
  zones.push_back(*zone);
  std::sort(zones.begin(), zones.end(), [](const Zone& a, const Zone& b) { return a.number < b.number; });
  if (!Save(zones, {})) return;
  // Sorting may have put the new zone in the middle, so its row is looked up by number: 2 added to
  // 1 and 3 lands on row 1.
  const auto at = std::find_if(_zones.begin(), _zones.end(), [&](const Zone& z) { return z.number == number; });
  ShowList(static_cast<int32_t>(at - _zones.begin()));
  AppendStampedLine(_log, _clock, "    区域新建：" + zone->name);
}

void ZonePage::ChangeSelectedZone() {
  const Zone* selected = SelectedZoneOrSay();
  if (!selected) return;
  const int32_t index = static_cast<int32_t>(selected - _zones.data());
  std::optional<Zone> zone = ZoneInFields();
  if (!zone) return;
  // The fields carry no number, so the old one is kept and tasks naming the zone still refer to
  // it. It also keeps the list sorted without another sort.
  zone->number = selected->number;
  Zones zones = _zones;
  zones[static_cast<size_t>(index)] = *zone;
  if (!Save(zones, {})) return;
  ShowList(index);
  AppendStampedLine(_log, _clock, "    区域修改：" + zone->name);
}

// Returns the deleted zone's number, or nothing when no zone was selected, the user declined or
// the save failed.
std::optional<int> ZonePage::DeleteSelectedZone() {
  const Zone* selected = SelectedZoneOrSay();
  if (!selected) return std::nullopt;
  // A copy, because Save replaces the list the pointer leads into and the name and number are
  // needed after it.
  const Zone zone = *selected;
  if (_prompts.ShowMessageBox("确定删除区域“" + zone.name + "”吗？", "注意：", MessageBoxKind::YesNoWarning) !=
      MessageBoxAnswer::Yes) {
    return std::nullopt;
  }
  Zones zones = _zones;
  zones.erase(zones.begin() + (selected - _zones.data()));
  if (!Save(zones, {zone.number})) return std::nullopt;
  ShowList(-1);
  ShowFields(kNewZone);
  AppendStampedLine(_log, _clock, "    区域删除：" + zone.name);
  return zone.number;
}

// Tests the zone as stored, not as typed: edits in the fields count only once ChangeSelectedZone
// has saved them. A disabled zone is tested too.
void ZonePage::TestSelectedZone() {
  const Zone* selected = SelectedZoneOrSay();
  if (!selected) return;
  const Zone zone = *selected;
  const std::optional<std::string> failure = _tones.SendTestTone(zone, kZoneTestToneMs);
  if (failure) {
    AppendStampedLine(_log, _clock, "    区域测试失败：" + zone.name + " " + *failure);
    return;
  }
  AppendStampedLine(_log, _clock,
                    "    区域测试：" + zone.name + "（" + ZoneEndpointText(zone) + " " +
                        std::string(ZoneCodecText(zone.codec)) + "）发送两秒测试音");
}

}  // namespace qom
