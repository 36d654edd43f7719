// Fakes of the window's ports: the Add tab, the prompts, the Open dialog,
// the task menu and the message pump. The calls whose order matters (the
// tab switch, beeps, message boxes, pumping) go into the shared journal.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/ui_names.h"
#include "program/command_ports.h"
#include "common/text.h"
#include "support/call_journal.h"

namespace qom::fakes {

inline std::string TabCall(int32_t page) { return Call("SetCurrentTabQuietly", page); }
inline std::string BeepCall() { return Call("PlayDefaultBeep"); }
inline std::string BoxCall(const std::string& text, const std::string& title, MessageBoxKind kind) {
  const char* kindName = kind == MessageBoxKind::Notice         ? "Notice"
                         : kind == MessageBoxKind::Error        ? "Error"
                         : kind == MessageBoxKind::YesNoWarning ? "YesNoWarning"
                         : kind == MessageBoxKind::Information  ? "Information"
                                                                : "YesNoCancelQuestion";
  return Call("ShowMessageBox", text, title, kindName);
}
inline std::string PumpCall() { return Call("PumpMessages"); }

// The Add tab's controls: the time boxes hold the items 0..23 and 0..59, the
// slider keeps to 1..100 as the control does.
class FakeEditorView : public EditorView {
 public:
  explicit FakeEditorView(CallJournal& journal) : _journal(journal) {}

  std::string TaskIdText() override { return taskId; }
  void SetTaskIdText(const std::string& text) override { taskId = text; }

  std::string SelectedTimeText(TimeBox box) override {
    const int32_t index = timeIndex[Slot(box)];
    return index < 0 ? std::string() : IntToText(index);
  }
  void SelectTimeItem(TimeBox box, int32_t index) override {
    const int32_t items = box == TimeBox::StartHour || box == TimeBox::EndHour ? 24 : 60;
    // The editor says -1 itself for a value without an item; anything else
    // out of range is kept visible here instead of being cleared.
    timeIndex[Slot(box)] = index >= -1 && index < items ? index : kOutOfRange;
  }

  std::string LoopCountText() override { return loopCount; }
  void SetLoopCountText(const std::string& text) override { loopCount = text; }
  std::string MusicPathText() override { return musicPath; }
  void SetMusicPathText(const std::string& text) override { musicPath = text; }
  void SetMusicNameText(const std::string& text) override { musicName = text; }
  void SetEditorModeText(const std::string& text) override { mode = text; }

  int32_t SliderPosition() override { return slider; }
  void SetSliderPosition(int32_t position) override {
    slider = position < 1 ? 1 : position > 100 ? 100 : position;
  }
  void SetVolumeLabelText(const std::string& text) override { volumeLabel = text; }

  // The day group keeps to what the controls can show: a selection only
  // of an item the box has.
  bool DayBoxChecked(DayBox box) override { return dayBoxes[static_cast<size_t>(box)]; }
  void SetDayBoxChecked(DayBox box, bool checked) override { dayBoxes[static_cast<size_t>(box)] = checked; }
  int32_t SelectedSeasonItem(SeasonBox box) override { return seasonSelected[static_cast<size_t>(box)]; }
  void SelectSeasonItem(SeasonBox box, int32_t index) override {
    const size_t slot = static_cast<size_t>(box);
    seasonSelected[slot] = index >= 0 && index < seasonItems[slot] ? index : -1;
  }
  void FillSeasonItems(SeasonBox box, int32_t count) override {
    seasonItems[static_cast<size_t>(box)] = count;
    seasonSelected[static_cast<size_t>(box)] = -1;  // a refilled combo box selects nothing
  }
  void EnableSeasonBoxes(bool enabled) override { seasonEnabled = enabled; }
  std::string ChosenDatesText() override { return chosenDates; }
  void SetChosenDatesText(const std::string& text) override { chosenDates = text; }
  CivilDate PickedDate() override { return picked; }
  void EnableChosenDates(bool chosen) override { chosenDatesEnabled = chosen; }

  int32_t CurrentTab() override { return tab; }
  void SetCurrentTabQuietly(int32_t page) override {
    tab = page;
    _journal.Add(TabCall(page));
  }

  // Sets the four boxes at once: start hour, start minute, end hour, end minute.
  void SelectTimes(int32_t startHour, int32_t startMinute, int32_t endHour, int32_t endMinute) {
    SelectTimeItem(TimeBox::StartHour, startHour);
    SelectTimeItem(TimeBox::StartMinute, startMinute);
    SelectTimeItem(TimeBox::EndHour, endHour);
    SelectTimeItem(TimeBox::EndMinute, endMinute);
  }

  static constexpr int32_t kOutOfRange = -99;

  std::string taskId;
  std::array<int32_t, 4> timeIndex{0, 0, 0, 0};  // start-up selects item 0
  std::string loopCount = "0";
  std::string musicPath;
  std::string musicName;
  std::string mode;
  int32_t slider = 100;
  std::string volumeLabel;
  int32_t tab = kHomePage;
  // Days, holiday box, all year: as the window starts, every box ticked;
  // "指定日期" clear.
  std::array<bool, 10> dayBoxes{true, true, true, true, true, true, true, true, true, false};
  std::array<int32_t, 4> seasonItems{12, 31, 12, 31};
  std::array<int32_t, 4> seasonSelected{0, 0, 11, 30};
  bool seasonEnabled = false;
  std::string chosenDates;
  CivilDate picked{2027, 6, 7};
  bool chosenDatesEnabled = false;

 private:
  static size_t Slot(TimeBox box) { return static_cast<size_t>(box); }
  CallJournal& _journal;
};

struct ShownBox {
  std::string text, title;
  MessageBoxKind kind;
};

class FakePrompts : public WindowPrompts {
 public:
  explicit FakePrompts(CallJournal& journal) : _journal(journal) {}

  void PlayDefaultBeep() override {
    ++beeps;
    _journal.Add(BeepCall());
  }
  MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& title,
                                  MessageBoxKind kind) override {
    boxes.push_back({text, title, kind});
    _journal.Add(BoxCall(text, title, kind));
    return answer;
  }

  int beeps = 0;
  std::vector<ShownBox> boxes;
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;

 private:
  CallJournal& _journal;
};

struct DialogRequest {
  std::string title, filterName, filterPattern, initialFolder;
};

class FakeOpenDialog : public OpenFileDialog {
 public:
  std::optional<std::string> ChooseFile(const std::string& title, const std::string& filterName,
                                        const std::string& filterPattern,
                                        const std::string& initialFolder) override {
    requests.push_back({title, filterName, filterPattern, initialFolder});
    return choice;
  }
  // The list of types: the first one is recorded as the request, all of them in offeredTypes.
  std::optional<std::string> ChooseFileOfTypes(const std::string& title, const std::vector<FileDialogType>& types,
                                               const std::string& initialFolder) override {
    offeredTypes.push_back(types);
    return ChooseFile(title, types.empty() ? "" : types[0].name, types.empty() ? "" : types[0].pattern, initialFolder);
  }

  std::optional<std::string> choice;  // nothing: the user cancels
  std::vector<DialogRequest> requests;
  std::vector<std::vector<FileDialogType>> offeredTypes;
};

class FakeMenuView : public TaskMenuView {
 public:
  ScreenPoint PointerPosition() override { return pointer; }
  int PopUpTaskMenu(ScreenPoint at) override {
    shownAt.push_back(at);
    shownCaptions.push_back(caption);
    return chosenItem;
  }
  void SetTestMusicCaption(const std::string& text) override { caption = text; }
  // Each row 20 pixels high, from y 100.
  ScreenPoint RowPosition(int32_t row) override {
    rowsAsked.push_back(row);
    return {10, 100 + 20 * row + 20};
  }

  ScreenPoint pointer;
  std::vector<int32_t> rowsAsked;
  int chosenItem = 0;  // 0: the menu is dismissed
  std::vector<ScreenPoint> shownAt;
  std::vector<std::string> shownCaptions;  // the test item's caption as each menu showed
  std::string caption = kTestMusicCaption;
};

// Runs onPump as the window's handlers would run in the middle of a
// listing; from call closeAtCall on it reports the window as closing.
class FakePump : public MessagePump {
 public:
  explicit FakePump(CallJournal& journal) : _journal(journal) {}

  bool PumpMessages() override {
    ++calls;
    _journal.Add(PumpCall());
    if (onPump) onPump();
    return closeAtCall == 0 || calls < closeAtCall;
  }

  int calls = 0;
  int closeAtCall = 0;  // 0: the window stays open
  std::function<void()> onPump;

 private:
  CallJournal& _journal;
};

}  // namespace qom::fakes
