// The zones tab: the list of the IP speaker zones of qomzone.ini, adding,
// changing and deleting a zone from the fields below the list, and sending
// a short test tone to the selected zone. Every change is saved at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "program/command_ports.h"
#include "tasks/zone_file.h"

namespace qom {

// The codec box's items, in the order of ZoneCodec.
inline constexpr int32_t kZoneCodecItems = 3;

// The controls of the zones tab. All texts are GBK.
class ZonePageView {
 public:
  virtual ~ZonePageView() = default;
  // The list's lines, in the order of the zones.
  virtual void ShowZones(const std::vector<std::string>& lines) = 0;
  // Index of the selected line, -1 for none; selecting from code raises no event.
  virtual int32_t SelectedZone() = 0;
  virtual void SelectZone(int32_t index) = 0;

  // The fields of a zone. The codec item is the ZoneCodec's index.
  virtual std::string ZoneNameText() = 0;
  virtual void SetZoneNameText(const std::string& text) = 0;
  virtual std::string ZoneAddressText() = 0;
  virtual void SetZoneAddressText(const std::string& text) = 0;
  virtual std::string ZonePortText() = 0;
  virtual void SetZonePortText(const std::string& text) = 0;
  virtual int32_t ZoneCodecItem() = 0;
  virtual void SelectZoneCodecItem(int32_t item) = 0;
  virtual std::string ZoneTtlText() = 0;
  virtual void SetZoneTtlText(const std::string& text) = 0;
  virtual std::string ZoneLeadText() = 0;
  virtual void SetZoneLeadText(const std::string& text) = 0;
  virtual bool ZoneEnabledChecked() = 0;
  virtual void SetZoneEnabledChecked(bool checked) = 0;
};

// Sends a test tone to one zone now, off the caller's thread if it takes
// time; the reason it could not, or nothing when it went out.
class ZoneToneSender {
 public:
  virtual ~ZoneToneSender() = default;
  virtual std::optional<std::string> SendTestTone(const Zone& zone, int milliseconds) = 0;
};

// The test tone's length.
inline constexpr int kZoneTestToneMs = 2000;

// "教学楼  239.1.2.3:50000  PCMU  提前0毫秒  启用"
std::string ZoneLineText(const Zone& zone);
// "239.1.2.3:50000"
std::string ZoneEndpointText(const Zone& zone);

// A zone read from the fields, or the message that says which field is wrong.
struct ZoneFields {
  std::string name, address, port, ttl, lead;
  int32_t codecItem = 0;
  bool enabled = true;
};
struct ZoneFromFields {
  std::optional<Zone> zone;
  std::string problem;  // GBK, for a message box; "" with a zone
};
ZoneFromFields ReadZoneFields(const ZoneFields& fields);

class ZonePage {
 public:
  // zonesChanged is called after every change that reached the file;
  // tasksUse gives the zone numbers the tasks name.
  ZonePage(ZonePageView& view, WindowPrompts& prompts, FileSystem& files, std::string zoneFile, LogSink& log,
           const Clock& clock, ZoneToneSender& tones, std::function<void()> zonesChanged = {},
           std::function<std::vector<int>()> tasksUse = {});

  // Reads the file and shows its zones, the fields set for a new zone.
  void Load();
  const Zones& CurrentZones() const { return _zones; }

  // The user selected a line: its zone into the fields.
  void OnZoneSelected();
  // Button "添加区域": the fields as a new zone, under the lowest number
  // that no zone has and no task names (a task that named a deleted zone
  // does not start ringing in a new one), else the lowest no zone has.
  void AddZone();
  // Button "修改区域": the fields over the selected zone, which keeps its number.
  void ChangeSelectedZone();
  // Button "删除区域": the selected zone, after the user said Yes. Returns
  // the number deleted, nothing when none was.
  std::optional<int> DeleteSelectedZone();
  // Button "测试": a two-second tone to the selected zone, and a log line.
  void TestSelectedZone();

 private:
  std::optional<Zone> ZoneInFields();
  const Zone* SelectedZoneOrSay();
  bool Save(const Zones& zones, const std::vector<int>& removed);
  void ShowList(int32_t selected);
  void ShowFields(const Zone& zone);
  void Say(const std::string& text);

  ZonePageView& _view;
  WindowPrompts& _prompts;
  FileSystem& _files;
  std::string _zoneFile;
  LogSink& _log;
  const Clock& _clock;
  ZoneToneSender& _tones;
  std::function<void()> _zonesChanged;
  std::function<std::vector<int>()> _tasksUse;
  Zones _zones;
};

}  // namespace qom
