// A user at the desk with one running qom.exe: starts it from its folder,
// clicks and types on its real window and dialogs, and reads only what a
// user could see there or find in the program's folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program/window_design.h"
#include "support/process_support.h"
#include "support/remote_controls.h"

namespace qom::e2e {

inline constexpr int kHomeTab = 0, kAddTab = 1, kSettingsTab = 2;
inline constexpr int kMenuEdit = 1, kMenuTestMusic = 2, kMenuDelete = 3;  // items, separators not counted

// A dialog box shown by the program: a message box or the Open dialog.
struct DialogWindow {
  HWND window = nullptr;
  std::string title;  // GBK
  std::string text;   // the message of a message box, GBK
  bool hasIcon = false;
  explicit operator bool() const { return window != nullptr; }
};

class QomUser {
 public:
  // The program in folder (a copy of qom.exe alone there, as a user keeps it).
  explicit QomUser(const test::InstalledCopy& folder) : _folder(folder) {}
  QomUser(const QomUser&) = delete;
  QomUser& operator=(const QomUser&) = delete;
  // A program still running is ended: no test leaves one behind.
  ~QomUser();

  // Starts qom.exe and waits until its window shows the running line.
  bool Start();
  bool Running() const { return _process && _process->Running(); }
  HWND Window() const { return _window; }
  DWORD ProcessId() const { return _process ? _process->Id() : 0; }
  // True when the program ended within the time; exitCode gets its code.
  bool WaitForExit(int timeoutMs, DWORD* exitCode = nullptr);

  // A control of the main window, and what it shows.
  HWND Control(ControlId id) const;
  std::string Text(ControlId id) const;
  bool Checked(ControlId id) const;
  bool Visible(ControlId id) const;
  int SliderPosition() const;
  std::string Log() const { return Text(ControlId::LogBox); }
  // Waits until the log holds text; false when the time is up.
  bool WaitForLog(const std::string& text, int timeoutMs) const;
  // Waits until the log holds a line of message (without its stamp) stamped
  // in the minute of the time stamp minuteStamp ("YYYYMMDD HHMM..."): a
  // loaded machine may log a start of second 0 in second 1.
  bool WaitForLogInMinute(const std::string& minuteStamp, const std::string& message, int timeoutMs) const;
  // The lines of the log, each without its "\r\n".
  std::vector<std::string> LogLines() const;
  int CurrentTab() const;
  std::vector<ListRow> Rows() const;

  // Mouse and keyboard on the window.
  void ClickTab(int page);
  void Click(ControlId id);
  // Opens the drop-down list of a combo box and picks the item at index
  // with the keyboard; true when the box then shows it.
  bool PickItem(ControlId combo, int index);
  // Clicks into the loop-count box, clears it and types.
  void TypeLoopCount(const std::wstring& text);
  // Moves the volume slider with the keyboard to position (1 to 100).
  bool SetVolume(int position);
  void SelectRow(int row);
  void ClickRowCheckBox(int row);
  void RightClickRow(int row);
  // A right click into the list, some way below its last row.
  void RightClickBelowRows();
  void DoubleClickRow(int row);
  // With the task menu open: chooses an item with the keyboard.
  bool ChooseMenuItem(int item);
  // The task menu shows within the time.
  bool MenuOpens(int timeoutMs) const;
  void PressEsc();
  // Presses Esc and waits for the program to end with exit code 0.
  testing::AssertionResult CloseWithEsc(int timeoutMs = 15000);
  // With a task enabled: presses Esc, finds the question
  // "退出后将不再定时广播，确定退出吗？" and answers Yes, as a user who
  // means it; then waits for the program to end with exit code 0.
  testing::AssertionResult CloseWithEscAnsweringYes(int timeoutMs = 15000);
  // The close question, once it shows (an empty DialogWindow if it did not).
  DialogWindow WaitForExitQuestion(int timeoutMs = 10000) const;
  // Clicks the minimise button of the caption.
  void ClickMinimizeButton();

  // Dialogs of the program.
  DialogWindow WaitForDialog(const std::string& title, int timeoutMs = 10000) const;
  // Any dialog of the program that is open now.
  DialogWindow AnyDialog() const;
  bool WaitForDialogToClose(HWND dialog, int timeoutMs = 10000) const;
  void ClickDialogButton(const DialogWindow& box, int buttonId);
  // Presses Enter on the box, brought to the front first: its default button answers.
  void PressEnterOn(const DialogWindow& box);
  // Clicks "设置音乐", puts the file's path into the Open dialog's name box
  // and clicks its Open button. False when the dialog did not come or did
  // not close.
  bool ImportMusic(const std::string& path);

  // The program's folder and its data, as the user finds them.
  std::string Folder() const;  // GBK
  std::string DataFile(const char* name) const;  // QOMdata\name, GBK path
  std::vector<std::string> LibraryFiles() const;  // names in QOMdata\sound, sorted

 private:
  void Focus();

  const test::InstalledCopy& _folder;
  std::unique_ptr<test::Process> _process;
  HWND _window = nullptr;
};

// A log line's time stamp ("YYYYMMDD HHMMSS") and the message after it;
// a line without a stamp gives an empty stamp and the whole line.
std::string StampOfLine(const std::string& line);
std::string MessageOfLine(const std::string& line);

// The whole content of a file; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& gbkPath);
bool FileExists(const std::string& gbkPath);
// The bytes as hex with their printable characters, for failure messages.
std::string Dump(const std::vector<uint8_t>& bytes);

}  // namespace qom::e2e
