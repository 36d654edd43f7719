// The zones tab against fakes: what each button does to qomzone.ini, to the
// list the user sees and to the log; bad fields are refused with a message
// that names the field, and nothing is written.
#include "program/zone_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/fakes/fake_window.h"
#include "common/gbk_literals.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/editor_saved_files.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

// Drives the zones tab without a window, a disk or a network. A test fills the fake view's fields
// as a user would, calls the method behind a button, then reads the zone file again and looks at
// the list, the message boxes, the log and the count of change notices. ZoneWorld ties these fakes
// to one ZonePage and loads it, so each test starts from a page that is already filled. The last
// tests check RemoveZoneSections on its own, since it must cut sections out of a file byte for
// byte.
constexpr char kPath[] = "C:\\qom\\QOMdata\\qomzone.ini";

// The fields are the controls: tests write them as the user's input and read them as the page's
// output. Setting one does not call the page, so a test that changes selected must call
// OnZoneSelected itself when it wants the fields filled.
class FakeZoneView : public ZonePageView {
 public:
  // Replaces the lines but leaves selected alone, so a selection expected after a save is one the
  // page set itself.
  void ShowZones(const std::vector<std::string>& shown) override { lines = shown; }
  int32_t SelectedZone() override { return selected; }
  void SelectZone(int32_t index) override { selected = index; }
  std::string ZoneNameText() override { return name; }
  void SetZoneNameText(const std::string& text) override { name = text; }
  std::string ZoneAddressText() override { return address; }
  void SetZoneAddressText(const std::string& text) override { address = text; }
  std::string ZonePortText() override { return port; }
  void SetZonePortText(const std::string& text) override { port = text; }
  int32_t ZoneCodecItem() override { return codec; }
  void SelectZoneCodecItem(int32_t item) override { codec = item; }
  std::string ZoneTtlText() override { return ttl; }
  void SetZoneTtlText(const std::string& text) override { ttl = text; }
  std::string ZoneLeadText() override { return lead; }
  void SetZoneLeadText(const std::string& text) override { lead = text; }
  bool ZoneEnabledChecked() override { return enabled; }
  void SetZoneEnabledChecked(bool checked) override { enabled = checked; }

  // The defaults are those of a new zone, so a test names only what matters to it. The codec comes
  // before TTL and lead here, whereas ZoneFields has it after them; take care when copying values
  // from one to the other.
  void Fill(std::string n, std::string a, std::string p = "50000", int32_t c = 0, std::string t = "8",
            std::string l = "0", bool e = true) {
    name = std::move(n), address = std::move(a), port = std::move(p), codec = c, ttl = std::move(t),
    lead = std::move(l), enabled = e;
  }

  std::vector<std::string> lines;
  int32_t selected = -1;
  std::string name, address, port, ttl, lead;
  // Starts at a value the page does not use for a new zone, as do enabled and the empty port, so
  // the test of the defaults proves that the page filled them in.
  int32_t codec = -1;
  bool enabled = false;
};

class FakeToneSender : public ZoneToneSender {
 public:
  std::optional<std::string> SendTestTone(const Zone& zone, int milliseconds) override {
    sent.push_back(zone);
    lastMs = milliseconds;
    // Empty means the tone was accepted; a text is the reason for a failure, which the page puts
    // in its log.
    return failure;
  }
  std::vector<Zone> sent;
  int lastMs = 0;
  std::optional<std::string> failure;
};

struct ZoneWorld {
  explicit ZoneWorld(std::optional<std::string> file = std::nullopt) {
    // Without an argument the file does not exist at all, which is a different case from an empty
    // file.
    if (file) disk.files[kPath] = *file;
    page.Load();
  }
  // Reads the saved bytes back through the program's own loader, so a zone counts as added or
  // changed only if it can be loaded again.
  Zones OnDisk() { return LoadZoneFile(disk, kPath).zones; }

  CallJournal calls;
  MemoryFileSystem disk{"C:\\qom\\QOMdata"};
  FakeLog log{calls};
  // The fixed time gives the "20270104 090000" at the start of the expected log lines.
  FakeClock clock{At(2027, 1, 4, 9, 0)};
  FakeZoneView view;
  FakePrompts prompts{calls};
  FakeToneSender tones;
  int changes = 0;
  // The zone numbers that tasks name. The page asks through a callback each time, so a test may
  // set them after the page was loaded.
  std::vector<int> tasksUse;
  // Declared last because members are built in order and the page takes references to those above.
  // The callbacks hold this, so a ZoneWorld must not be copied or moved.
  ZonePage page{view, prompts, disk, kPath, log, clock, tones, [this] { ++changes; }, [this] { return tasksUse; }};
};

// The numbers 1 and 3 leave a gap for a new zone. The first zone lacks the lead and 启用 and both
// lack the TTL, so defaults are needed; the comment line and 备注 have no field on the page and show
// whether a save keeps them.
const std::string kTwoZones =
    "; 教学楼和操场\r\n[区域1]\r\n名称=教学楼\r\n地址=239.1.2.3\r\n端口=50000\r\n编码=PCMU\r\n"
    "[区域3]\r\n名称=操场\r\n地址=192.168.1.20\r\n端口=50002\r\n编码=G722\r\n提前毫秒=300\r\n启用=假\r\n备注=东门\r\n";

TEST(ZonePage, ShowsTheFilesZonesAndANewZonesDefaults) {
  ZoneWorld world(kTwoZones);
  EXPECT_EQ(world.view.lines, (std::vector<std::string>{"教学楼  239.1.2.3:50000  PCMU  提前0毫秒  启用",
                                                        "操场  192.168.1.20:50002  G722  提前300毫秒  停用"}));
  // Loading selects nothing, so the fields describe a zone yet to be added and not the first in
  // the list.
  EXPECT_EQ(world.view.selected, -1);
  EXPECT_EQ(world.view.name, "");
  EXPECT_EQ(world.view.address, "");
  EXPECT_EQ(world.view.port, "50000");
  EXPECT_EQ(world.view.codec, 0);
  EXPECT_EQ(world.view.ttl, "8");
  EXPECT_EQ(world.view.lead, "0");
  EXPECT_TRUE(world.view.enabled);

  world.view.selected = 1;
  world.page.OnZoneSelected();
  EXPECT_EQ(world.view.name, "操场");
  EXPECT_EQ(world.view.address, "192.168.1.20");
  EXPECT_EQ(world.view.port, "50002");
  // The item's position in the codec box: G722 is 2, and the next test adds a PCMA zone with item
  // 1.
  EXPECT_EQ(world.view.codec, 2);
  EXPECT_EQ(world.view.lead, "300");
  EXPECT_FALSE(world.view.enabled);
}

TEST(ZonePage, AddsUnderTheLowestFreeNumberAndKeepsTheFilesOtherLines) {
  ZoneWorld world(kTwoZones);
  // The blanks around the address must be trimmed: the file is expected to give back 10.0.0.7.
  world.view.Fill("食堂", " 10.0.0.7 ", "50010", 1, "4", "120", true);
  world.page.AddZone();

  const Zones zones = world.OnDisk();
  ASSERT_EQ(zones.size(), 3u);
  // Zones 1 and 3 exist and no task names a number, so 2 is the lowest free one. The list is in
  // number order, which puts the new zone at index 1, between the old ones.
  EXPECT_EQ(zones[1].number, 2);
  EXPECT_EQ(zones[1].name, "食堂");
  EXPECT_EQ(ZoneAddressText(zones[1].address), "10.0.0.7");
  EXPECT_EQ(zones[1].port, 50010);
  EXPECT_EQ(zones[1].codec, ZoneCodec::Pcma);
  EXPECT_EQ(zones[1].ttl, 4);
  EXPECT_EQ(zones[1].leadMs, 120);
  EXPECT_EQ(world.view.selected, 1) << "the new zone is selected where the list shows it";
  EXPECT_EQ(world.view.lines[1], "食堂  10.0.0.7:50010  PCMA  提前120毫秒  启用");
  const std::string& saved = world.disk.files[kPath];
  EXPECT_NE(saved.find("; 教学楼和操场\r\n"), std::string::npos);
  EXPECT_NE(saved.find("备注=东门"), std::string::npos);
  EXPECT_EQ(world.changes, 1);
  EXPECT_EQ(world.log.Lines().back(), "20270104 090000    区域新建：食堂\r\n");
  EXPECT_TRUE(world.prompts.boxes.empty());
}

TEST(ZonePage, AFileThatIsMissingGetsItsFirstZone) {
  ZoneWorld world;
  EXPECT_TRUE(world.view.lines.empty());
  world.view.Fill("教学楼", "239.1.2.3");
  world.page.AddZone();
  const Zones zones = world.OnDisk();
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].number, 1);
  EXPECT_EQ(zones[0].name, "教学楼");
}

TEST(ZonePage, BadFieldsAreRefusedWithAMessageAndNothingIsWritten) {
  const struct {
    const char* what;
    // In the order name, address, port, TTL, lead, codec item, enabled; the numbers are still
    // text, as typed.
    ZoneFields fields;
    const char* message;
  } cases[] = {
      {"no name", {"  ", "239.1.2.3", "50000", "8", "0", 0, true}, "请填写区域名称！"},
      {"a line break in the name", {"教学\r\n楼", "239.1.2.3", "50000", "8", "0", 0, true}, "区域名称不能含有换行！"},
      {"no address", {"a", "", "50000", "8", "0", 0, true}, "地址须为IPv4地址，例如 239.1.2.3 或 192.168.1.20！"},
      {"a host name", {"a", "speaker.local", "50000", "8", "0", 0, true},
       "地址须为IPv4地址，例如 239.1.2.3 或 192.168.1.20！"},
      {"a part over 255", {"a", "239.1.2.256", "50000", "8", "0", 0, true},
       "地址须为IPv4地址，例如 239.1.2.3 或 192.168.1.20！"},
      {"an odd port", {"a", "239.1.2.3", "50001", "8", "0", 0, true}, "端口须为1024到65534之间的偶数！"},
      {"a port below 1024", {"a", "239.1.2.3", "1022", "8", "0", 0, true}, "端口须为1024到65534之间的偶数！"},
      {"a port over 65534", {"a", "239.1.2.3", "65536", "8", "0", 0, true}, "端口须为1024到65534之间的偶数！"},
      {"a port with a sign", {"a", "239.1.2.3", "-5000", "8", "0", 0, true}, "端口须为1024到65534之间的偶数！"},
      {"no codec", {"a", "239.1.2.3", "50000", "8", "0", -1, true}, "请选择编码！"},
      {"TTL 0", {"a", "239.1.2.3", "50000", "0", "0", 0, true}, "TTL须为1到255之间的整数！"},
      {"TTL 256", {"a", "239.1.2.3", "50000", "256", "0", 0, true}, "TTL须为1到255之间的整数！"},
      {"a lead over 2000", {"a", "239.1.2.3", "50000", "8", "2001", 0, true}, "提前毫秒须为0到2000之间的整数！"},
      {"a lead in words", {"a", "239.1.2.3", "50000", "8", "半秒", 0, true}, "提前毫秒须为0到2000之间的整数！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadZoneFields(c.fields).problem, c.message);
    EXPECT_FALSE(ReadZoneFields(c.fields).zone);

    ZoneWorld world(kTwoZones);
    // enabled is left to Fill's default, true, which is also what each case has.
    world.view.Fill(c.fields.name, c.fields.address, c.fields.port, c.fields.codecItem, c.fields.ttl, c.fields.lead);
    world.page.AddZone();
    // Without a selection ChangeSelectedZone would stop at its request to choose a zone and never
    // reach the check of the fields.
    world.view.selected = 0;
    world.page.ChangeSelectedZone();
    EXPECT_EQ(world.disk.replacements, 0);
    EXPECT_EQ(world.disk.files[kPath], kTwoZones);
    // One box from adding and one from changing: both buttons must refuse the same fields.
    ASSERT_EQ(world.prompts.boxes.size(), 2u);
    EXPECT_EQ(world.prompts.boxes[0].text, c.message);
    EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(world.changes, 0);
  }
  // The edges themselves are good values.
  for (const ZoneFields& good : {ZoneFields{"a", "239.1.2.3", "1024", "1", "0", 2, false},
                                 ZoneFields{"a", "127.0.0.1", "65534", "255", "2000", 0, true}}) {
    EXPECT_TRUE(ReadZoneFields(good).zone) << good.port;
  }
}

TEST(ZonePage, ChangesTheSelectedZoneUnderItsNumber) {
  ZoneWorld world(kTwoZones);
  world.view.selected = 1;
  // Fills the fields from the zone first. Changing saves all the fields, so this is what lets the
  // lead of 300 survive a change of name.
  world.page.OnZoneSelected();
  world.view.name = "大操场";
  world.view.enabled = true;
  world.page.ChangeSelectedZone();

  const Zones zones = world.OnDisk();
  ASSERT_EQ(zones.size(), 2u);
  // The number stays 3 although the zone is second in the list; tasks refer to zones by number, so
  // a change must not renumber it.
  EXPECT_EQ(zones[1].number, 3);
  EXPECT_EQ(zones[1].name, "大操场");
  EXPECT_TRUE(zones[1].enabled);
  EXPECT_EQ(zones[1].leadMs, 300);
  EXPECT_EQ(world.view.selected, 1);
  EXPECT_EQ(world.log.Lines().back(), "20270104 090000    区域修改：大操场\r\n");
}

TEST(ZonePage, DeletesTheSelectedZonesSectionOnlyAfterYes) {
  ZoneWorld world(kTwoZones);
  world.view.selected = 0;
  world.prompts.answer = MessageBoxAnswer::No;
  // Nothing is returned when the user declines, so the caller can tell that no zone went away.
  EXPECT_EQ(world.page.DeleteSelectedZone(), std::nullopt);
  EXPECT_EQ(world.disk.files[kPath], kTwoZones);
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "确定删除区域“教学楼”吗？");
  EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::YesNoWarning);

  world.prompts.answer = MessageBoxAnswer::Yes;
  // The result is the deleted zone's number, 1, and not its index in the list, 0.
  EXPECT_EQ(world.page.DeleteSelectedZone(), 1);
  EXPECT_EQ(world.disk.files[kPath],
            "; 教学楼和操场\r\n[区域3]\r\n名称=操场\r\n地址=192.168.1.20\r\n端口=50002\r\n编码=G722\r\n提前毫秒=300\r\n"
            "启用=假\r\n备注=东门\r\nTTL=8\r\n");  // the other zone written whole, as every save does
  EXPECT_EQ(world.view.lines.size(), 1u);
  // The page clears the selection itself; otherwise index 0 would now point at 操场, and a second
  // click would offer to delete that.
  EXPECT_EQ(world.view.selected, -1);
  EXPECT_EQ(world.log.Lines().back(), "20270104 090000    区域删除：教学楼\r\n");

  // The freed number is the next new zone's.
  world.view.Fill("新楼", "239.1.2.9");
  world.page.AddZone();
  EXPECT_EQ(world.OnDisk().front().number, 1);
}

// A task that still names a deleted zone does not start ringing in the next
// new zone: the new one takes a number no task names while there is one.
TEST(ZonePage, ANewZoneTakesNoNumberATaskNamesWhileThereIsAnother) {
  ZoneWorld world(kTwoZones);  // zones 1 and 3
  // 1 and 3 are in the file, 2 and 4 are named by tasks, so the first number free of both is 5.
  // The 0 rules out nothing, as zone numbers start at 1.
  world.tasksUse = {0, 2, 4};
  world.view.Fill("食堂", "10.0.0.7");
  world.page.AddZone();
  EXPECT_EQ(world.OnDisk()[2].number, 5);

  std::string full;
  for (int n = 1; n <= kZoneCount; ++n) {
    // Every number but 7 gets a section, so the only one left is the one a task names.
    if (n != 7) full += "[区域" + std::to_string(n) + "]\r\n地址=10.0.0." + std::to_string(n) + "\r\n";
  }
  ZoneWorld crowded(full);
  crowded.tasksUse = {7};
  crowded.view.Fill("最后", "10.0.1.1");
  crowded.page.AddZone();
  ASSERT_EQ(crowded.OnDisk().size(), 64u);
  // Index 6 is number 7: a task's claim makes a number the last choice, but does not forbid it.
  EXPECT_EQ(crowded.OnDisk()[6].name, "最后") << "with no other number left, the one a task names";
  // All 64 numbers are now taken, so this zone is refused with a message.
  crowded.view.Fill("多余", "10.0.1.2");
  crowded.page.AddZone();
  EXPECT_EQ(crowded.prompts.boxes.back().text, "最多可设64个区域！");
}

TEST(ZonePage, ButtonsWithoutASelectionOrAFileThatCannotBeWrittenChangeNothing) {
  {
    ZoneWorld world(kTwoZones);
    world.page.ChangeSelectedZone();
    world.page.DeleteSelectedZone();
    world.page.TestSelectedZone();
    // One box from each of the three buttons.
    EXPECT_EQ(world.prompts.boxes.size(), 3u);
    for (const ShownBox& box : world.prompts.boxes) EXPECT_EQ(box.text, "请先在列表中选择一个区域！");
    EXPECT_TRUE(world.tones.sent.empty());
    EXPECT_EQ(world.disk.replacements, 0);
  }
  {
    ZoneWorld world(kTwoZones);
    // Makes the fake disk fail the write, after the fields were accepted.
    world.disk.failReplace = true;
    world.view.Fill("食堂", "10.0.0.7");
    world.page.AddZone();
    world.view.selected = 0;
    world.prompts.answer = MessageBoxAnswer::Yes;
    EXPECT_EQ(world.page.DeleteSelectedZone(), std::nullopt);
    EXPECT_EQ(world.page.CurrentZones().size(), 2u) << "the list stays what the file holds";
    EXPECT_EQ(world.view.lines.size(), 2u);
    // Three boxes are expected in all: the failed addition, the question before deleting, and the
    // failed deletion. The first and last carry the same text.
    EXPECT_EQ(world.prompts.boxes.front().text, "区域文件无法保存，区域未更改！");
    EXPECT_EQ(world.prompts.boxes.back().text, "区域文件无法保存，区域未更改！");
    EXPECT_EQ(world.changes, 0);
  }
}

TEST(ZonePage, TestSendsTwoSecondsToTheSelectedZoneAndSaysSoInTheLog) {
  ZoneWorld world(kTwoZones);
  world.view.selected = 1;
  world.page.TestSelectedZone();
  ASSERT_EQ(world.tones.sent.size(), 1u);
  EXPECT_EQ(world.tones.sent[0].number, 3);
  EXPECT_EQ(world.tones.lastMs, 2000);
  EXPECT_EQ(world.log.Lines().back(), "20270104 090000    区域测试：操场（192.168.1.20:50002 G722）发送两秒测试音\r\n");

  world.tones.failure = "无法打开网络";
  world.page.TestSelectedZone();
  // The sender's reason follows the zone's name, so the log tells which zone failed and why.
  EXPECT_EQ(world.log.Lines().back(), "20270104 090000    区域测试失败：操场 无法打开网络\r\n");
  EXPECT_EQ(world.disk.replacements, 0);
}

TEST(RemoveZoneSections, TakesOutTheNamedSectionsWhateverTheirSpellingAndLeavesTheRest) {
  const struct {
    const char* what;
    std::string bytes;
    // Zone numbers as in the section names, not positions in the file.
    std::vector<int> removed;
    std::string expected;
  } cases[] = {
      {"the middle one", "[区域1]\r\na=1\r\n[区域2]\r\nb=2\r\n; note\r\n[区域3]\r\nc=3\r\n", {2},
       "[区域1]\r\na=1\r\n[区域3]\r\nc=3\r\n"},
      {"the last, without a final line break", "[区域1]\na=1\n[区域2]\nb=2", {2}, "[区域1]\na=1\n"},
      {"blanks around the name, twice", " [ 区域2 ]\r\nb=2\r\n[其他]\r\nx=1\r\n[区域2]\r\nc=3\r\n", {2},
       "[其他]\r\nx=1\r\n"},
      {"区域12 is not 区域1", "[区域12]\r\na=1\r\n[区域1]\r\nb=2\r\n", {1}, "[区域12]\r\na=1\r\n"},
      {"a number the file lacks", "[区域1]\r\na=1\r\n", {5}, "[区域1]\r\na=1\r\n"},
      {"lines ended by a lone CR", "[区域1]\ra=1\r[区域2]\rb=2\r", {1}, "[区域2]\rb=2\r"},
      // As the file is read, a lead byte takes the line break with it, so
      // "[其他]" is in 区域1's value and x=1 is one of its keys.
      {"a lead byte before a line break", "[区域1]\na=\xc7\n[其他]\nx=1\n[区域2]\nb=2\n", {1}, "[区域2]\nb=2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A section runs from its header to the next header or the end of the file, so "; note" goes
    // with 区域2. Repeated sections of the same number all go, and the line endings that remain are
    // not changed.
    EXPECT_EQ(RemoveZoneSections(c.bytes, c.removed), c.expected);
  }
}

// A file an editor saved in UTF-16 LE or UTF-8 loses the zone's lines and
// keeps every other byte in its own encoding, its mark too.
TEST(RemoveZoneSections, TakesThemOutOfAFileInUtf16OrUtf8) {
  const struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"UTF-16 LE", test::Utf16File(u"; 校园\r\n[区域1]\r\n名称=东楼\r\n[区域2]\r\n名称=西楼\r\n[其他]\r\nx=1\r\n"),
       test::Utf16File(u"; 校园\r\n[区域1]\r\n名称=东楼\r\n[其他]\r\nx=1\r\n")},
      {"UTF-8", test::Utf8File(u8"[区域2]\n名称=西楼\n[区域1]\n名称=东楼\n"), test::Utf8File(u8"[区域1]\n名称=东楼\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The header has to be recognised in the file's own encoding: in UTF-16 LE each of its
    // characters takes two bytes, so a search for the GBK bytes would find nothing.
    EXPECT_EQ(RemoveZoneSections(c.bytes, {2}), c.expected);
  }
}

}  // namespace
}  // namespace qom
