#include "tasks/zone_file.h"

#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "support/editor_saved_files.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

TEST(ZoneFile, ZonesWithTheirValuesAndTheDefaults) {
  const std::string file =
      "; 校园广播\r\n"
      "[区域1]\r\n名称=教学楼\r\n地址=239.10.0.1\r\n端口=50002\r\n编码=PCMA\r\nTTL=16\r\n提前毫秒=300\r\n启用=真\r\n"
      "[区域3]\r\n地址=192.168.1.20\r\n"
      "[区域64]\r\n名称=操场\r\n地址=10.0.0.9\r\n编码=g722\r\n启用=假\r\n"
      "[其他]\r\n地址=1.2.3.4\r\n"
      "[区域65]\r\n地址=1.2.3.4\r\n"
      "[区域01]\r\n地址=1.2.3.4\r\n";
  const ZoneFile read = ReadZoneFile(file);
  EXPECT_TRUE(read.problems.empty());
  const Zones expected = {
      {1, "教学楼", Ip(239, 10, 0, 1), 50002, ZoneCodec::Pcma, 16, 300, true},
      {3, "区域3", Ip(192, 168, 1, 20), 50000, ZoneCodec::Pcmu, 8, 0, true},
      {64, "操场", Ip(10, 0, 0, 9), 50000, ZoneCodec::G722, 8, 0, false},
  };
  EXPECT_EQ(read.zones, expected);
  EXPECT_TRUE(read.zones[0].IsMulticast());
  EXPECT_FALSE(read.zones[1].IsMulticast());
}

// A bad value leaves out its zone alone, and the problem names the zone
// and the key.
TEST(ZoneFile, BadValueLeavesOutTheZone) {
  struct Case {
    std::string key, value;
  } cases[] = {
      {"地址", ""},            {"地址", "239.1.2"},     {"地址", "239.1.2.3.4"}, {"地址", "256.1.1.1"},
      {"地址", "1.2.3.x"},     {"地址", "0.0.0.0"},     {"地址", "255.255.255.255"}, {"地址", "1..2.3"},
      {"地址", "-1.2.3.4"},    {"地址", "1000.1.1.1"},  {"地址", "组播"},
      {"端口", "1023"},        {"端口", "1025"},        {"端口", "65535"},       {"端口", "65536"},
      {"端口", "50000x"},      {"端口", "-50000"},      {"端口", "5e4"},         {"端口", "１０２４"},
      {"编码", "G711"},        {"编码", "PCM"},         {"编码", "G.722"},
      {"TTL", "0"},            {"TTL", "256"},          {"TTL", "eight"},
      {"提前毫秒", "-1"},      {"提前毫秒", "2001"},    {"提前毫秒", "1.5"},
      {"启用", "1"},           {"启用", "是"},          {"启用", "true"},
  };
  for (const Case& c : cases) {
    std::string zone2 = "[区域2]\r\n名称=礼堂\r\n";
    if (c.key != "地址") zone2 += "地址=239.0.0.2\r\n";
    zone2 += c.key + "=" + c.value + "\r\n";
    const std::string file = "[区域1]\r\n地址=239.0.0.1\r\n" + zone2 + "[区域5]\r\n地址=239.0.0.5\r\n";
    const ZoneFile read = ReadZoneFile(file);
    const std::string label = c.key + "=" + c.value;
    ASSERT_EQ(read.zones.size(), 2u) << label;
    EXPECT_EQ(read.zones[0].number, 1) << label;
    EXPECT_EQ(read.zones[1].number, 5) << label;
    ASSERT_EQ(read.problems.size(), 1u) << label;
    EXPECT_EQ(read.problems[0].number, 2) << label;
    EXPECT_EQ(read.problems[0].key, c.key) << label;
    EXPECT_EQ(ZoneProblemLogLine(read.problems[0]), "    区域设置有误，此区域不用：[区域2] " + label);
  }
}

TEST(ZoneFile, MissingOrUnreadableFileHasNoZones) {
  MemoryFileSystem fs;
  fs.unreadable.insert("C:\\q\\qomzone.ini");
  struct Case {
    std::string path;
    FileRead read;
  } cases[] = {{"C:\\q\\none.ini", FileRead::Missing}, {"C:\\q\\qomzone.ini", FileRead::Unreadable}};
  for (const Case& c : cases) {
    const ZoneFile file = LoadZoneFile(fs, c.path);
    EXPECT_EQ(file.read, c.read) << c.path;
    EXPECT_TRUE(file.zones.empty()) << c.path;
  }
  EXPECT_FALSE(SaveZones(fs, "C:\\q\\qomzone.ini", {{1, "a", Ip(1, 2, 3, 4)}})) << "an unreadable file is kept";
}

// The file as saved reads back as the zones; what else it held stays.
TEST(ZoneFile, SaveWritesEachZoneAndKeepsTheRest) {
  MemoryFileSystem fs;
  const std::string path = "C:\\q\\qomzone.ini";
  fs.files[path] = "; 注释\r\n[区域2]\r\n名称=旧\r\n地址=1.1.1.1\r\n备注=东门\r\n[区域9]\r\n地址=坏\r\n";
  const Zones zones = {{2, "教学楼", Ip(239, 1, 2, 3), 50010, ZoneCodec::G722, 4, 1500, false},
                       {7, "食堂", Ip(127, 0, 0, 1), 1024, ZoneCodec::Pcmu, 255, 0, true}};
  ASSERT_TRUE(SaveZones(fs, path, zones));
  const std::string& saved = fs.files[path];
  EXPECT_EQ(saved.rfind("; 注释\r\n[区域2]\r\n名称=教学楼\r\n地址=239.1.2.3\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("备注=东门"), std::string::npos);
  const ZoneFile read = ReadZoneFile(saved);
  EXPECT_EQ(read.zones, zones);
  ASSERT_EQ(read.problems.size(), 1u) << "the zone it was not given stays as it was";
  EXPECT_EQ(read.problems[0].number, 9);
  // Saving the same again changes nothing.
  const std::string before = saved;
  ASSERT_TRUE(SaveZones(fs, path, zones));
  EXPECT_EQ(fs.files[path], before);
}

// Deleting a zone in a file an editor saved in UTF-16 LE: its section goes,
// the zones that stay are written in the file's encoding, and what the
// file held besides keeps its bytes.
TEST(ZoneFile, SaveRemovingKeepsAUtf16File) {
  MemoryFileSystem fs;
  const std::string path = "C:\\q\\qomzone.ini";
  fs.files[path] = test::Utf16File(u"; 校园\r\n[区域1]\r\n名称=东楼\r\n地址=10.0.0.1\r\n[区域2]\r\n名称=西楼\r\n地址=10.0.0.2\r\n");
  const Zones zones = {{1, "东楼", Ip(10, 0, 0, 1), 50000, ZoneCodec::Pcmu, 8, 0, true}};
  ASSERT_TRUE(SaveZonesRemoving(fs, path, zones, {2}));
  EXPECT_EQ(fs.files[path], test::Utf16File(u"; 校园\r\n[区域1]\r\n名称=东楼\r\n地址=10.0.0.1\r\n端口=50000\r\n"
                                            u"编码=PCMU\r\nTTL=8\r\n提前毫秒=0\r\n启用=真\r\n"));
  EXPECT_EQ(ReadZoneFile(fs.files[path]).zones, zones);
}

// A name reads back as it was read or given, whatever the file held: a
// zero byte (a write ends the text there), a lead byte left without its
// second byte, blanks, quotes (a read takes one pair off).
TEST(ZoneFile, NameReadsBackAsReadOrGiven) {
  struct Case {
    std::string inFile, read;
  } cases[] = {
      {std::string("东\0楼", 5), "东"},       {std::string("\xFB\0\x04", 3), "区域2"},
      {std::string("a \0b", 4), "a"},         {"'礼堂'", "礼堂"},
      {"''礼堂''", "'礼堂'"},                 {"\"'x'\"", "'x'"},
      {"  操场  ", "操场"},                     {std::string("\0", 1), "区域2"},
  };
  for (const Case& c : cases) {
    const std::string file = "[区域2]\r\n名称=" + c.inFile + "\n地址=239.1.2.3\r[区域1]\r\n地址=239.1.2.1\r\n";
    const ZoneFile read = ReadZoneFile(file);
    ASSERT_EQ(read.zones.size(), 2u) << c.read;
    EXPECT_EQ(read.zones[1].name, c.read);
    const std::string same = UpdateZoneFile(file, read.zones);
    EXPECT_EQ(ReadZoneFile(same).zones, read.zones) << c.read;
    EXPECT_EQ(UpdateZoneFile(same, read.zones), same) << c.read;
  }
  // A lead byte that ends the file: the line break a later key brings would
  // become its second byte.
  const std::string endsInLeadByte = "[区域2]\r\n地址=239.1.2.3\r\n名称=/\xBA";
  const ZoneFile read = ReadZoneFile(endsInLeadByte);
  ASSERT_EQ(read.zones.size(), 1u);
  EXPECT_EQ(read.zones[0].name, "/");
  EXPECT_EQ(ReadZoneFile(UpdateZoneFile(endsInLeadByte, read.zones)).zones, read.zones);
  // Another zone written after it: the line break comes after the lead byte.
  const Zones other = {{1, "东楼", Ip(239, 1, 2, 1)}};
  EXPECT_EQ(ReadZoneFile(UpdateZoneFile(endsInLeadByte, other)).zones, (Zones{other[0], read.zones[0]}));

  for (const std::string name : {"'礼堂'", "\"x\"", "''", "'", "a'b'"}) {
    const Zones zones = {{3, name, Ip(10, 0, 0, 3)}};
    EXPECT_EQ(ReadZoneFile(UpdateZoneFile("", zones)).zones, zones) << name;
  }
}

TEST(ZoneFile, AddressAndCodecTexts) {
  EXPECT_EQ(ZoneAddressText(Ip(239, 255, 0, 1)), "239.255.0.1");
  EXPECT_EQ(ParseZoneAddress("010.001.000.009"), Ip(10, 1, 0, 9));  // decimal, not octal
  for (ZoneCodec codec : {ZoneCodec::Pcmu, ZoneCodec::Pcma, ZoneCodec::G722}) {
    EXPECT_EQ(ParseZoneCodec(ZoneCodecText(codec)), codec);
  }
}

}  // namespace
}  // namespace qom
