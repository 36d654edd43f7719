// The Add tab's zone choice: what it offers, what a save stores in the row
// and in qomin4.ini, what an edited task shows, and the days cell that names
// the zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "program/fakes/command_world.h"
#include "program/zone_choice.h"
#include "support/memory_file_system.h"
#include "tasks/table_save.h"
#include "tasks/task_zones.h"

namespace qom {
namespace {

using namespace fakes;

// Stands in for the list of zones with its tick marks. Texts and ticks are two parallel vectors of
// equal length, and a position in them is a list position, not a zone number.
class FakeZoneChoice : public ZoneChoiceView {
 public:
  void ShowZoneChoices(const std::vector<std::string>& shown) override {
    items = shown;
    // Showing a list clears the former ticks, so whoever shows it must set the ticks afterwards.
    chosen.assign(shown.size(), false);
  }
  // A position outside the list reads as not chosen, and setting one is ignored. The sign is
  // tested before the index is used.
  bool ZoneChoiceChosen(int32_t item) override { return item >= 0 && item < Count() && chosen[item]; }
  void SetZoneChoiceChosen(int32_t item, bool on) override {
    if (item >= 0 && item < Count()) chosen[item] = on;
  }
  int32_t Count() const { return static_cast<int32_t>(chosen.size()); }
  // The items chosen, by their texts.
  std::vector<std::string> Chosen() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < items.size(); ++i) {
      if (chosen[i]) out.push_back(items[i]);
    }
    return out;
  }

  std::vector<std::string> items;
  std::vector<bool> chosen;
};

// The numbers 1 and 3 leave a gap on purpose, so that list positions and zone numbers differ:
// position 0 is this PC, position 1 is zone 1 and position 2 is zone 3. The second zone is
// disabled to bring out its marked text.
Zones TwoZones() {
  Zone a;
  a.number = 1;
  a.name = "教学楼";
  a.address = 0xEF010203;
  Zone b;
  b.number = 3;
  b.name = "操场";
  b.address = 0xC0A80114;
  b.enabled = false;
  return {a, b};
}

struct ZoneChoiceWorld : CommandWorld {
  ZoneChoiceWorld() {
    // The function returns the zones as they are at the time of the call, so a test can change
    // known later and the editor sees it. It holds this, so the world must stay where it was
    // built.
    editor.AttachZoneChoice(choice, [this] { return known; });
    music = AddLibraryFile("ring.mp3");
  }
  // Takes list positions and returns the row saved, or -1 when the save is refused. All ticks are
  // cleared first because PrefillNewTask has already ticked this PC.
  int32_t SaveNewTask(const std::vector<int32_t>& items) {
    view.tab = kAddPage;
    editor.PrefillNewTask();
    view.SelectTimes(8, 0, 8, 30);
    view.musicPath = music;
    for (int32_t i = 0; i < choice.Count(); ++i) choice.SetZoneChoiceChosen(i, false);
    for (int32_t i : items) choice.SetZoneChoiceChosen(i, true);
    return editor.SaveTask();
  }

  Zones known = TwoZones();
  FakeZoneChoice choice;
  std::string music;
};

TEST(TaskZoneChoice, OffersThisPcAndEachZoneWithThisPcChosenForANewTask) {
  ZoneChoiceWorld world;
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  EXPECT_EQ(world.choice.items, (std::vector<std::string>{"本机", "教学楼", "操场（停用）"}));
  EXPECT_EQ(world.choice.Chosen(), std::vector<std::string>{"本机"});
}

// Each combination is stored in the row, and the table's save writes the
// section 播放区域 that the start-up reads back into the same rows.
TEST(TaskZoneChoice, EachCombinationIsStoredWithTheRowAndReadBackFromQomin4) {
  // This PC alone is stored as an empty list, not as {0}; 0 appears only together with other
  // zones. Positions become numbers on the way, so items 1 and 2 are stored as zones 1 and 3.
  const struct {
    const char* what;
    std::vector<int32_t> items;
    TaskZones stored;
    const char* cell;
  } cases[] = {
      {"this PC only", {0}, {}, "每天"},
      {"this PC and a zone", {0, 1}, {0, 1}, "每天；本机、教学楼"},
      {"zones only", {1, 2}, {1, 3}, "每天；教学楼、操场"},
      {"one zone", {2}, {3}, "每天；操场"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneChoiceWorld world;
    world.AddRowWithId("1");  // a row before keeps its own zones
    const int32_t row = world.SaveNewTask(c.items);
    ASSERT_EQ(row, 1);
    EXPECT_EQ(world.table.Zones(row), c.stored);
    EXPECT_TRUE(world.table.Zones(0).empty());
    EXPECT_EQ(DaysAndZonesCellText("每天", world.table.Zones(row), world.known), c.cell);

    MemoryFileSystem disk{"C:\\qom\\QOMdata"};
    const DataPaths paths = DataPaths::For("C:\\qom");
    const TaskRows rows = *world.table.SharedRows();
    EXPECT_TRUE(SaveTableFiles(disk, paths, rows, {}).empty());
    // The row count is passed so that the result has one entry per row. Row 0 without zones still
    // gets an empty one, which keeps row 1 at its index.
    const TaskZonesList read = ReadTaskZones(disk.files[paths.taskDaysFile], rows.size());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].empty());
    EXPECT_EQ(read[1], c.stored);
    const bool hasSection = disk.files[paths.taskDaysFile].find("[播放区域]") != std::string::npos;
    EXPECT_EQ(hasSection, !c.stored.empty()) << "a table on this PC only writes no zones";
  }
}

// The refusal must come before the row is added: no row, no save, one box, and the Add page stays
// open for a correction.
TEST(TaskZoneChoice, NothingChosenIsRefusedBeforeAnythingIsStored) {
  ZoneChoiceWorld world;
  EXPECT_EQ(world.SaveNewTask({}), -1);
  EXPECT_EQ(world.table.RowCount(), 0);
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "请至少选择一个播放区域（本机或区域）！");
  EXPECT_EQ(world.saves, 0);
  EXPECT_EQ(world.view.tab, kAddPage);
}

TEST(TaskZoneChoice, AnEditedTaskShowsItsZonesAndKeepsANumberTheFileLacks) {
  ZoneChoiceWorld world;
  const int32_t row = world.AddRowWithId("1");
  // Zone 9 is not among the known zones, so it gets an item of its own at the end, already ticked.
  // Without that item, saving the task would silently drop the 9.
  world.table.SetZones(row, {0, 3, 9});
  world.table.SetSelectedRow(row);
  world.editor.LoadTaskIntoEditor();
  EXPECT_EQ(world.choice.items, (std::vector<std::string>{"本机", "教学楼", "操场（停用）", "区域9"}));
  EXPECT_EQ(world.choice.Chosen(), (std::vector<std::string>{"本机", "操场（停用）", "区域9"}));

  // Position 1 is zone 1, so the stored zones grow from 0, 3, 9 to 0, 1, 3, 9.
  world.choice.SetZoneChoiceChosen(1, true);
  world.view.musicPath = world.music;
  EXPECT_EQ(world.editor.SaveTask(), row);
  EXPECT_EQ(world.table.Zones(row), (TaskZones{0, 1, 3, 9}));

  // The zones tab renamed a zone: the choice follows, the ticks stay.
  world.view.tab = kAddPage;
  world.editor.LoadTaskIntoEditor();
  world.known[0].name = "新教学楼";
  // The new name can only reach the list by showing it again, which clears the ticks, so the
  // editor has to put them back.
  world.editor.OnZonesChanged();
  EXPECT_EQ(world.choice.Chosen(), (std::vector<std::string>{"本机", "新教学楼", "操场（停用）", "区域9"}));
}

// A plain CommandWorld attaches no zone choice. The save must then keep zone 1 instead of reading
// the absent list as nothing chosen.
TEST(TaskZoneChoice, AnEditorWithoutTheChoiceLeavesTheRowsZonesAlone) {
  CommandWorld world;
  const int32_t row = world.AddRowWithId("1");
  world.table.SetZones(row, {1});
  world.table.SetSelectedRow(row);
  world.editor.LoadTaskIntoEditor();
  world.editor.SaveTask();
  EXPECT_EQ(world.table.Zones(row), TaskZones{1});
}

// An empty list and {0} both mean this PC only and add no text. Beside other zones, 0 is named as
// well, and the unknown 7 is shown by its number.
TEST(TaskZonesNames, NamesEachZoneAndNothingForThisPcOnly) {
  const Zones known = TwoZones();
  EXPECT_EQ(TaskZonesNames({}, known), "");
  EXPECT_EQ(TaskZonesNames({0}, known), "");
  EXPECT_EQ(TaskZonesNames({0, 1, 7}, known), "本机、教学楼、区域7");
  EXPECT_EQ(DaysAndZonesCellText("周一至周五", {0}, known), "周一至周五");
}

}  // namespace
}  // namespace qom
