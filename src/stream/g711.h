// G.711 companding of 16-bit PCM: mu-law (PCMU, RTP payload type 0) and
// A-law (PCMA, payload type 8). The encoders take the top 14 (mu-law) or 13
// (A-law) bits of a sample, as the codec's linear input has them; the
// decoders give the middle of each code's interval scaled back to 16 bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qom {

uint8_t EncodeMuLaw(int16_t sample);
int16_t DecodeMuLaw(uint8_t code);
uint8_t EncodeALaw(int16_t sample);
int16_t DecodeALaw(uint8_t code);

// One code byte per sample.
std::vector<uint8_t> EncodeMuLaw(std::span<const int16_t> samples);
std::vector<uint8_t> EncodeALaw(std::span<const int16_t> samples);

}  // namespace qom
