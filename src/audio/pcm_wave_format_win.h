// The 16-bit PCM format that the codec decodes to and waveOut plays.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "audio/pcm.h"

namespace qom {

inline WAVEFORMATEX PcmWaveFormat(const PcmFormat& format) {
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = static_cast<WORD>(format.channels);
  wave.nSamplesPerSec = static_cast<DWORD>(format.sampleRate);
  wave.wBitsPerSample = 16;
  wave.nBlockAlign = static_cast<WORD>(2 * format.channels);
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  wave.cbSize = 0;
  return wave;
}

}  // namespace qom
