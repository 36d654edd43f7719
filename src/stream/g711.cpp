/*
 * Codes each sample by itself as a sign, a 3-bit segment and a 4-bit step, with no state between
 * calls. The span versions run the single-sample encoders in order, and the decoders undo the bit
 * inversion before rebuilding the magnitude.
 */
#include "stream/g711.h"

namespace qom {
uint8_t EncodeMuLaw(int16_t sample) {
  const int linear = sample >> 2;  // 14 bits
  const bool negative = linear < 0;
  int magnitude = negative ? ~linear : linear;
  // Keeps biased within 8191; an unclamped 8191 would give 8224, whose step bits wrap from 15 to
  // 0.
  if (magnitude > 8158) magnitude = 8158;
  // With a bias of 33 every segment starts at a power of two.
  const int biased = magnitude + 33;
  int segment = 0;
  while (segment < 7 && biased >= (64 << segment)) ++segment;
  // Sample 1000 gives linear 250, biased 283, segment 3 and step 1, so the byte is 0xCE, which
  // decodes to 988.
  const int step = (biased >> (segment + 1)) & 0xF;
  const int code = (segment << 4) | step;
  return static_cast<uint8_t>((negative ? 0x00 : 0x80) | (~code & 0x7F));
}

int16_t DecodeMuLaw(uint8_t code) {
  const int inverted = ~code & 0xFF;
  const int segment = (inverted >> 4) & 7;
  const int step = inverted & 0xF;
  const int magnitude = (((step << 1) + 33) << segment) - 33;
  const int linear = (code & 0x80) ? magnitude : -magnitude;
  return static_cast<int16_t>(linear * 4);
}

uint8_t EncodeALaw(int16_t sample) {
  const int linear = sample >> 3;  // 13 bits
  const bool negative = linear < 0;
  const int magnitude = negative ? ~linear : linear;  // 0..4095
  int code;
  if (magnitude < 32) {
    code = magnitude >> 1;
  } else {
    int segment = 1;
    while (segment < 7 && magnitude >= (64 << (segment - 1))) ++segment;
    // Magnitude 100 falls in segment 2 with step 9, covering 100 to 103; the decoder returns 102.
    code = (segment << 4) | ((magnitude >> segment) & 0xF);
  }
  return static_cast<uint8_t>(((negative ? 0x00 : 0x80) | code) ^ 0x55);
}

int16_t DecodeALaw(uint8_t code) {
  const int plain = code ^ 0x55;
  const int segment = (plain >> 4) & 7;
  const int step = plain & 0xF;
  // Segment 0 has no implied leading bit, so it takes no 33 offset.
  const int magnitude = segment == 0 ? (step << 1) + 1 : ((step << 1) + 33) << (segment - 1);
  const int linear = (plain & 0x80) ? magnitude : -magnitude;
  return static_cast<int16_t>(linear * 8);
}

std::vector<uint8_t> EncodeMuLaw(std::span<const int16_t> samples) {
  std::vector<uint8_t> codes(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) codes[i] = EncodeMuLaw(samples[i]);
  return codes;
}

std::vector<uint8_t> EncodeALaw(std::span<const int16_t> samples) {
  std::vector<uint8_t> codes(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) codes[i] = EncodeALaw(samples[i]);
  return codes;
}

}  // namespace qom
