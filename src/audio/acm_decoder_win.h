// MP3 decoding with the Layer III codec that Windows ships, reached through
// the Audio Compression Manager.
#pragma once

#include <cstdint>

#include "audio/pcm.h"

namespace qom {

// Decoders that open a GBK path, find its frames with the MP3 stream reader
// and convert them to 16-bit PCM of the same rate and channels.
PcmDecoderFactory AcmDecoderFactory();

// Samples per channel that the codec's output lags behind its input: the
// delay of a Layer III decoder's filter bank, as a test against the
// encoder's own input measures it.
inline constexpr int32_t kAcmDecoderDelay = 529;

}  // namespace qom
