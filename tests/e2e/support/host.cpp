/*
 * Runs shell commands on the Linux side through files in the work folder, and builds the sound,
 * sound card and screenshot helpers on that. RunOnHost() writes a script, starts it and polls for
 * its status file; the helpers turn its exit status and output into numbers or a bool. The same
 * files are named by a Unix path inside the script and by a DOS path on this side. The scripts are
 * found through environment variables that the shell expands.
 */
#include "support/host.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio_fixtures_win.h"
#include "common/gbk_win.h"

namespace qom::e2e {
namespace {

// An unset variable and an empty one look the same to the callers.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Single quotes for the shell, with embedded quotes closed and reopened.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // For example, it's comes out as 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A file that cannot be opened gives an empty text, not an error.
std::string ReadText(const std::string& dosPath) {
  std::ifstream file(WidenGbk(dosPath).c_str(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Exists(const std::string& dosPath) {
  return GetFileAttributesW(WidenGbk(dosPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string WorkFolder() { return test::DosPathOf(Environment("QOM_E2E_WORK")); }

std::string MusicFolder() { return WorkFolder() + "\\music"; }

HostResult RunOnHost(const std::string& shellCommand, int timeoutMs) {
  static int counter = 0;
  const std::string unixWork = Environment("QOM_E2E_WORK");
  HostResult result;
  if (unixWork.empty()) {
    result.output = "QOM_E2E_WORK is not set: run the scenario through run_scenario.sh";
    return result;
  }
  // The process ID keeps programs that share a work folder apart, and the counter keeps the calls
  // within one program apart.
  const std::string name = "host-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  const std::string unixBase = unixWork + "/" + name;
  const std::string dosBase = WorkFolder() + "\\" + name;

  // The status file appears last and whole, so it marks the end.
  {
    // The stream has to be closed before the shell reads the script, which the end of this block
    // sees to.
    std::ofstream script(WidenGbk(dosBase + ".sh").c_str(), std::ios::binary);
    // The parentheses run the command in a subshell, so an exit inside it still lets the status
    // lines below run.
    script << "(" << shellCommand << ") >" << Quoted(unixBase + ".out") << " 2>&1\n"
           << "echo $? >" << Quoted(unixBase + ".tmp") << "\n"
           << "mv " << Quoted(unixBase + ".tmp") << " " << Quoted(unixBase + ".status") << "\n";
  }
  std::wstring command = L"/bin/sh " + WidenGbk(unixBase + ".sh");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    result.output = "could not start /bin/sh";
    return result;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  const DWORD until = GetTickCount() + static_cast<DWORD>(timeoutMs);
  while (!Exists(dosBase + ".status")) {
    // The signed difference stays right when the tick count wraps: with until at 0x10 and the
    // count at 0xFFFFFFF0 it is -32, so there is still time.
    if (static_cast<LONG>(GetTickCount() - until) >= 0) {
      // The command is not stopped here, and its files stay in the work folder.
      result.output = "no answer from: " + shellCommand;
      return result;
    }
    Sleep(20);
  }
  result.finished = true;
  result.status = std::atoi(ReadText(dosBase + ".status").c_str());
  result.output = ReadText(dosBase + ".out");
  for (const char* suffix : {".sh", ".out", ".status"}) DeleteFileW(WidenGbk(dosBase + suffix).c_str());
  return result;
}

namespace {

// One of the scripts that measure the last `seconds` of the sink's recording.
HostResult MeasureRecording(const char* script, double seconds) {
  char command[512];
  std::snprintf(command, sizeof command, "bash \"$QOM_E2E_SCRIPTS/%s\" \"$QOM_E2E_RECORDING\" %.2f", script,
                seconds);
  return RunOnHost(command);
}

}  // namespace

double SinkLevel(double seconds) {
  const HostResult result = MeasureRecording("sink_level.sh", seconds);
  // Negative, because 0 is a valid level, that of complete silence.
  if (!result.finished || result.status != 0) return -1.0;
  return std::atof(result.output.c_str());
}

std::vector<double> SinkOnsets(double seconds) {
  const HostResult result = MeasureRecording("sink_onsets.sh", seconds);
  std::vector<double> onsets;
  if (!result.finished || result.status != 0) return onsets;
  const char* at = result.output.c_str();
  char* end = nullptr;
  // strtod leaves end at its start when it finds no number, which ends the loop: "0.50 1.25" gives
  // two values and then stops.
  for (double value = std::strtod(at, &end); end != at; value = std::strtod(at, &end)) {
    onsets.push_back(value);
    at = end;
  }
  return onsets;
}

std::vector<SinkSound> SinkSounds(double seconds) {
  const HostResult result = MeasureRecording("sink_sounds.sh", seconds);
  std::vector<SinkSound> sounds;
  if (!result.finished || result.status != 0) return sounds;
  std::istringstream lines(result.output);
  // Four numbers make one sound; an incomplete group at the end is dropped.
  SinkSound sound;
  while (lines >> sound.begin >> sound.end >> sound.firstPitch >> sound.lastPitch) sounds.push_back(sound);
  return sounds;
}

bool HasOwnSoundServer() { return Environment("QOM_E2E_OWN_SOUND_SERVER") == "1"; }

bool TakeOutSoundCard() {
  if (!HasOwnSoundServer()) return false;
  const HostResult result = RunOnHost("bash \"$QOM_E2E_SCRIPTS/sound_card.sh\" unplug");
  return result.finished && result.status == 0;
}

bool PutInSoundCard() {
  if (!HasOwnSoundServer()) return false;
  const HostResult result = RunOnHost("bash \"$QOM_E2E_SCRIPTS/sound_card.sh\" plug");
  return result.finished && result.status == 0;
}

namespace {

// Measures at least once, even with a timeout of 0. The time is checked only between measurements,
// so a slow one can overrun it.
bool WaitForLevel(bool music, int timeoutMs) {
  const DWORD until = GetTickCount() + static_cast<DWORD>(timeoutMs);
  for (;;) {
    const double level = SinkLevel(1.0);
    // A level between the two limits, such as 0.01, counts as neither music nor silence. A failed
    // measurement is negative and must not pass for silence.
    if (music ? level > kMusicLevel : (level >= 0 && level < kSilenceLevel)) return true;
    if (static_cast<LONG>(GetTickCount() - until) >= 0) return false;
    Sleep(200);
  }
}

}  // namespace

bool WaitForMusic(int timeoutMs) { return WaitForLevel(true, timeoutMs); }

bool WaitForSilence(int timeoutMs) { return WaitForLevel(false, timeoutMs); }

bool SaveScreenshot(const std::string& unixPath, int left, int top, int width, int height) {
  // Only the path needs quoting, as the other arguments are plain numbers.
  const std::string command = "bash \"$QOM_E2E_SCRIPTS/screenshot.sh\" " + Quoted(unixPath) + " " +
                              std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) +
                              " " + std::to_string(height);
  const HostResult result = RunOnHost(command);
  return result.finished && result.status == 0;
}

}  // namespace qom::e2e
