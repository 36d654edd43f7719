#include "tasks/zone_file.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>

#include "common/ini.h"
#include "common/ini_blanks.h"
#include "common/text.h"
#include "tasks/zone_texts.h"

// No Chinese literal here (they are in zone_texts.h as bytes), so the fuzz
// build compiles this file.

namespace qom {
namespace {

std::string SectionName(int number) { return std::string(kZoneSectionPrefix) + IntToText(number); }

// Decimal digits only, at most maxDigits, as a number.
std::optional<int> ReadPlainNumber(std::string_view text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<int> ReadInRange(std::string_view text, int low, int high) {
  const std::optional<int> n = ReadPlainNumber(text, 5);
  if (!n || *n < low || *n > high) return std::nullopt;
  return n;
}

// Where the last character of text starts (0 for an empty text).
size_t LastCharStart(std::string_view text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) last = i;
  return last;
}

// Whether the last character of text is a broken one: a lead byte without
// its second byte, or with one that no character has there (a line break
// written after such a name would become part of it).
bool EndsInBrokenCharacter(std::string_view text) {
  if (text.empty()) return false;
  const size_t last = LastCharStart(text);
  if (!IsGbkLeadByte(static_cast<unsigned char>(text[last]))) return false;
  if (last + 1 == text.size()) return true;
  const auto second = static_cast<unsigned char>(text[last + 1]);
  return second < 0x40 || second == 0x7F || second == 0xFF;
}

// A name as a write can keep it, and as it reads whatever is written after
// it: a write takes a text up to its first zero byte, a broken character at
// the end is none, and blanks at the ends are not read.
std::string NameAsKept(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  while (true) {
    text = TrimProfileBlanks(text);
    if (!EndsInBrokenCharacter(text)) return std::string(text);
    text = text.substr(0, LastCharStart(text));
  }
}

// The name as written: a name that starts and ends with the same quote gets
// one more pair, since a read takes one pair off.
std::string NameText(const std::string& name) {
  const bool quoted = name.size() >= 2 && (name[0] == '\'' || name[0] == '"') && name.back() == name[0] &&
                      LastCharStart(name) == name.size() - 1;
  return quoted ? name.front() + name + name.back() : name;
}

}  // namespace

std::string ZoneAddressText(uint32_t address) {
  return IntToText(int32_t(address >> 24)) + "." + IntToText(int32_t((address >> 16) & 0xFF)) + "." +
         IntToText(int32_t((address >> 8) & 0xFF)) + "." + IntToText(int32_t(address & 0xFF));
}

std::optional<uint32_t> ParseZoneAddress(std::string_view text) {
  uint32_t address = 0;
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t end = part < 3 ? text.find('.', start) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::optional<int> n = ReadPlainNumber(text.substr(start, end - start), 3);
    if (!n || *n > 255) return std::nullopt;
    address = address << 8 | static_cast<uint32_t>(*n);
    start = end + 1;
  }
  // Nobody listens at the unspecified address, and the limited broadcast
  // is not a zone.
  if (address == 0 || address == 0xFFFFFFFF) return std::nullopt;
  return address;
}

std::string_view ZoneCodecText(ZoneCodec codec) {
  return codec == ZoneCodec::Pcmu ? "PCMU" : codec == ZoneCodec::Pcma ? "PCMA" : "G722";
}

std::optional<ZoneCodec> ParseZoneCodec(std::string_view text) {
  for (ZoneCodec codec : {ZoneCodec::Pcmu, ZoneCodec::Pcma, ZoneCodec::G722}) {
    if (EqualsAsciiNoCase(text, ZoneCodecText(codec))) return codec;
  }
  return std::nullopt;
}

ZoneFile ReadZoneFile(std::string_view bytes) {
  ZoneFile file;
  file.read = FileRead::Read;
  if (bytes.empty()) return file;
  const IniDocument doc(bytes);
  for (int number = 1; number <= kZoneCount; ++number) {
    const std::string section = SectionName(number);
    bool present = false;
    doc.ForEachKey(section, [&](std::string_view, std::string_view) { present = true; });
    if (!present) continue;

    Zone zone;
    zone.number = number;
    std::optional<ZoneProblem> problem;
    // An empty value is read as no key, as the profile functions give it.
    auto value = [&](std::string_view key, auto parse, auto& into, bool required) {
      if (problem) return;
      const std::string text = doc.Get(section, key);
      if (text.empty() && !required) return;
      auto parsed = parse(text);
      if (parsed) {
        into = static_cast<std::remove_reference_t<decltype(into)>>(*parsed);
      } else {
        problem = ZoneProblem{number, std::string(key), text};
      }
    };
    zone.name = NameAsKept(doc.Get(section, kZoneNameKey));
    if (zone.name.empty()) zone.name = section;
    value(kZoneAddressKey, ParseZoneAddress, zone.address, true);
    value(kZonePortKey, [](std::string_view t) -> std::optional<int> {
      const std::optional<int> port = ReadInRange(t, 1024, 65534);
      return port && *port % 2 == 0 ? port : std::nullopt;  // RTCP takes the odd port above
    }, zone.port, false);
    value(kZoneCodecKey, ParseZoneCodec, zone.codec, false);
    value(kZoneTtlKey, [](std::string_view t) { return ReadInRange(t, 1, 255); }, zone.ttl, false);
    value(kZoneLeadKey, [](std::string_view t) { return ReadInRange(t, 0, 2000); }, zone.leadMs, false);
    value(kZoneEnabledKey, [](std::string_view t) -> std::optional<bool> {
      if (t == kZoneTrueText) return true;
      if (t == kZoneFalseText) return false;
      return std::nullopt;
    }, zone.enabled, false);
    if (problem) {
      file.problems.push_back(std::move(*problem));
    } else {
      file.zones.push_back(std::move(zone));
    }
  }
  return file;
}

ZoneFile LoadZoneFile(FileSystem& fs, const std::string& path) {
  std::string bytes;
  const FileRead read = fs.ReadFileBytes(path, bytes);
  if (read != FileRead::Read) bytes.clear();
  ZoneFile file = ReadZoneFile(bytes);
  file.read = read;
  return file;
}

std::string ZoneProblemLogLine(const ZoneProblem& problem) {
  return std::string(kZoneRejectedLog) + "[" + SectionName(problem.number) + "] " + problem.key + "=" + problem.value;
}

namespace {

// Writes each zone's keys into its section. A name that the file's bytes
// give as it stands keeps them (a quoted one, say).
void WriteZones(IniDocument& doc, const Zones& zones) {
  for (const Zone& zone : zones) {
    const std::string section = SectionName(zone.number);
    if (doc.Get(section, kZoneNameKey) != zone.name) doc.Set(section, kZoneNameKey, NameText(zone.name));
    doc.Set(section, kZoneAddressKey, ZoneAddressText(zone.address));
    doc.Set(section, kZonePortKey, IntToText(zone.port));
    doc.Set(section, kZoneCodecKey, ZoneCodecText(zone.codec));
    doc.Set(section, kZoneTtlKey, IntToText(zone.ttl));
    doc.Set(section, kZoneLeadKey, IntToText(zone.leadMs));
    doc.Set(section, kZoneEnabledKey, zone.enabled ? kZoneTrueText : kZoneFalseText);
  }
}

// Takes out the header and every line up to the next header of each
// section named as a zone of removed, whatever the header's spelling.
void RemoveZones(IniDocument& doc, const std::vector<int>& removed) {
  std::vector<std::string> names;
  for (int number : removed) names.push_back(SectionName(number));
  std::vector<size_t> lines;
  bool dropping = false;
  doc.ForEachLine([&](size_t number, const IniLineInfo& line) {
    if (line.kind == IniLineKind::Header) {
      dropping = std::any_of(names.begin(), names.end(),
                             [&](const std::string& n) { return EqualsAsciiNoCase(line.name, n); });
    }
    if (dropping) lines.push_back(number);
  });
  doc.RemoveLines(std::move(lines));
}

// The file's bytes after an edit of its document, by one atomic
// replacement: false when the file is there but cannot be read (replacing
// it would lose it) or cannot be replaced.
bool EditZoneFile(FileSystem& fs, const std::string& path, const std::function<void(IniDocument&)>& edit) {
  std::string bytes;
  const FileRead read = fs.ReadFileBytes(path, bytes);
  if (read == FileRead::Unreadable) return false;
  if (read == FileRead::Missing) bytes.clear();
  IniDocument doc(bytes);
  edit(doc);
  const std::string updated = doc.Serialize();
  if (read == FileRead::Read && updated == bytes) return true;
  return fs.ReplaceFileAtomically(path, updated);
}

}  // namespace

std::string UpdateZoneFile(std::string_view bytes, const Zones& zones) {
  IniDocument doc(bytes);
  WriteZones(doc, zones);
  return doc.Serialize();
}

bool SaveZones(FileSystem& fs, const std::string& path, const Zones& zones) {
  return EditZoneFile(fs, path, [&](IniDocument& doc) { WriteZones(doc, zones); });
}

std::string RemoveZoneSections(std::string_view bytes, const std::vector<int>& removed) {
  IniDocument doc(bytes);
  RemoveZones(doc, removed);
  return doc.Serialize();
}

bool SaveZonesRemoving(FileSystem& fs, const std::string& path, const Zones& zones, const std::vector<int>& removed) {
  return EditZoneFile(fs, path, [&](IniDocument& doc) {
    RemoveZones(doc, removed);
    WriteZones(doc, zones);
  });
}

}  // namespace qom
