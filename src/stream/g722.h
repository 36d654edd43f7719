// G.722 at 64 kbit/s (RTP payload type 9): 16 kHz 16-bit PCM split by the
// quadrature mirror filters into a lower and a higher band, each coded by
// its adaptive differential PCM (6 bits low, 2 bits high), one byte for
// every two samples. The decoder is for checking what the encoder sends.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qom {

// What one band's adaptive predictor and quantizer scale remember.
struct G722Band {
  int s = 0;       // the signal estimate
  int sp = 0;      // its pole part
  int sz = 0;      // its zero part
  std::array<int, 3> r{};   // reconstructed signal, now and two back
  std::array<int, 3> a{};   // pole coefficients a1, a2 (index 1, 2)
  std::array<int, 3> p{};   // partial reconstructions, now and two back
  std::array<int, 7> b{};   // zero coefficients b1..b6
  std::array<int, 7> d{};   // the last six quantized differences (index 1 the newest)
  int nb = 0;      // the log scale factor
  int det = 0;     // the quantizer scale
};

class G722Encoder {
 public:
  G722Encoder();
  // A whole number of sample pairs; an odd last sample waits for the next call.
  std::vector<uint8_t> Encode(std::span<const int16_t> samples);

 private:
  uint8_t EncodePair(int first, int second);

  std::array<int, 24> _x{};  // the QMF's input history, newest last
  G722Band _low, _high;
  bool _hasPending = false;
  int16_t _pending = 0;
};

class G722Decoder {
 public:
  G722Decoder();
  // Two samples for each byte.
  std::vector<int16_t> Decode(std::span<const uint8_t> codes);

 private:
  std::array<int, 24> _x{};  // the QMF's history of sums and differences, newest last
  G722Band _low, _high;
};

}  // namespace qom
