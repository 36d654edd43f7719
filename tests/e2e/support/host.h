// The Linux side of the machine a scenario runs on, as the runner script
// set it up: the work folder, the recorded sound card and the screen. Wine
// starts Linux programs but cannot wait for them, so each command reports
// through files in the work folder.
#pragma once

#include <string>
#include <vector>

namespace qom::e2e {

// The run's work folder as a DOS path (GBK), without a trailing backslash.
std::string WorkFolder();
// The folder of the MP3 files the user picks (上课铃.mp3, 下课铃.mp3).
std::string MusicFolder();

struct HostResult {
  bool finished = false;  // false: no answer within the time
  int status = -1;        // the command's exit status
  std::string output;     // its standard output and error
};

// Runs a shell command on the Linux side and waits for it to end.
HostResult RunOnHost(const std::string& shellCommand, int timeoutMs = 30000);

// The RMS amplitude (0 to 1) of what reached the sound card during the
// last `seconds`, measured with sox; a negative value when it could not be
// measured.
double SinkLevel(double seconds);

// Where sounds began in the last `seconds` that reached the sound card, in
// seconds from the start of that stretch (see sink_onsets.sh); empty when
// nothing began or it could not be measured.
std::vector<double> SinkOnsets(double seconds);

// The sounds that reached the sound card during the last `seconds` (see
// sink_sounds.sh): where each began and ended, in seconds from the start of
// that stretch, and its pitch in Hz at its beginning and at its end (0 when
// too short to tell). Empty when there were none or it could not be measured.
struct SinkSound {
  double begin = 0, end = 0;
  double firstPitch = 0, lastPitch = 0;
};
std::vector<SinkSound> SinkSounds(double seconds);

// Takes the sound card out, as a user pulls a USB headset, or puts it back
// in (see sound_card.sh). Only for a run with a sound server of its own
// (HasOwnSoundServer): on a shared one the program's stream would move to
// another scenario's card. True when it was done.
bool HasOwnSoundServer();
bool TakeOutSoundCard();
bool PutInSoundCard();

// Levels that tell the test tones (an RMS level near 0.35) from silence.
inline constexpr double kMusicLevel = 0.05;
inline constexpr double kSilenceLevel = 0.002;

// Waits until the last second that reached the sound card was music, or
// was silent; false when the time is up first.
bool WaitForMusic(int timeoutMs);
bool WaitForSilence(int timeoutMs);

// Saves the screen area as a PNG file (a Unix path). True when it was saved.
bool SaveScreenshot(const std::string& unixPath, int left, int top, int width, int height);

}  // namespace qom::e2e
