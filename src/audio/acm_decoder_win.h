// MP3 decoding with the Layer III codec that Windows ships, reached through
// the Audio Compression Manager.
#pragma once

#include "audio/player.h"

namespace qom {

// Decoders that open a GBK path, find its frames with the MP3 stream reader
// and convert them to 16-bit PCM of the same rate and channels.
PcmDecoderFactory AcmDecoderFactory();

}  // namespace qom
