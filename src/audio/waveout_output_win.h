// Sound output on the wave mapper, so the music plays on the default device
// inside the program's own audio session.
#pragma once

#include "audio/pcm.h"

namespace qom {

// Outputs that play through waveOut on WAVE_MAPPER.
AudioOutputFactory WaveOutOutputFactory();

}  // namespace qom
