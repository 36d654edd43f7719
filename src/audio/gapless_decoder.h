// Decoders whose first sample is the music's first: the silence that the
// encoder put before the music and the decoder's own delay are cut off at
// the start, the encoder's padding at the end, so a bell starts on its
// boundary and a repeated file joins up without a gap.
#pragma once

#include <cstdint>

#include "audio/pcm.h"

namespace qom {

// decoderDelay: samples per channel that the inner decoder itself puts
// before the first sample it was given (its filter bank's delay). A file
// whose header names no encoder gap loses only that.
PcmDecoderFactory TrimmedDecoderFactory(PcmDecoderFactory inner, int32_t decoderDelay);

}  // namespace qom
