// The zones of IP speakers the bells may ring in, kept in
// QOMdata\qomzone.ini: one section a zone, [区域1] to [区域64], with its
// name, address, port, codec, multicast TTL, lead and whether it is used.
// A missing file has no zones; a zone with a bad value is left out (with
// a line for the log naming the zone and the key) and the others stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace qom {

constexpr int kZoneCount = 64;  // zone numbers 1 to 64; 0 is this PC's sound card

enum class ZoneCodec { Pcmu, Pcma, G722 };

struct Zone {
  int number = 0;          // from the section's name
  std::string name;        // 名称; the section's name when it has none
  uint32_t address = 0;    // 地址: IPv4, the first byte in the top bits
  uint16_t port = 50000;   // 端口: even, 1024 to 65534
  ZoneCodec codec = ZoneCodec::Pcmu;  // 编码: "PCMU", "PCMA", "G722"
  int ttl = 8;             // TTL: 1 to 255, for a multicast address
  int leadMs = 0;          // 提前毫秒: 0 to 2000, how much earlier to send
  bool enabled = true;     // 启用: 真 / 假

  bool IsMulticast() const { return (address >> 28) == 0xE; }
  friend bool operator==(const Zone&, const Zone&) = default;
};

using Zones = std::vector<Zone>;

// A key of a zone whose value could not be read.
struct ZoneProblem {
  int number = 0;
  std::string key;
  std::string value;
};

struct ZoneFile {
  FileRead read = FileRead::Missing;  // a file that cannot be read has no zones, and says so
  Zones zones;                        // by number
  std::vector<ZoneProblem> problems;  // the zones left out, one each
};

// The file's meaning for its bytes (GBK, or what IniDocument reads as GBK).
ZoneFile ReadZoneFile(std::string_view bytes);
ZoneFile LoadZoneFile(FileSystem& fs, const std::string& path);

// The values as the file writes them, and their readers (none for a bad
// text).
std::string ZoneAddressText(uint32_t address);  // "239.1.2.3"
std::optional<uint32_t> ParseZoneAddress(std::string_view text);
std::string_view ZoneCodecText(ZoneCodec codec);
std::optional<ZoneCodec> ParseZoneCodec(std::string_view text);

// "    区域设置有误，此区域不用：[区域3] 端口=70001"
std::string ZoneProblemLogLine(const ZoneProblem& problem);

// The bytes after writing each zone's keys into its section; every other
// byte (other zones, comments, unknown keys) stays as it is.
std::string UpdateZoneFile(std::string_view bytes, const Zones& zones);
// The same on the file, by one atomic replacement. False when the file is
// there but cannot be read (replacing it would lose it) or cannot be
// replaced.
bool SaveZones(FileSystem& fs, const std::string& path, const Zones& zones);

// The bytes without the sections of the zones numbered in removed (their
// header and every line up to the next header); every other byte stays,
// in the file's encoding (GBK, UTF-8 or UTF-16 as IniDocument reads it).
std::string RemoveZoneSections(std::string_view bytes, const std::vector<int>& removed);
// Takes out the sections of removed and saves zones, by one atomic
// replacement; false as SaveZones.
bool SaveZonesRemoving(FileSystem& fs, const std::string& path, const Zones& zones, const std::vector<int>& removed);

}  // namespace qom
