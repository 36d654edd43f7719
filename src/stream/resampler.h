// A change of sample rate for the stream (music at 44.1 or 48 kHz to the
// codec's 8 or 16 kHz) by a Kaiser-windowed sinc: flat to 0.425 of the
// lower rate, at least 80 dB down from half the lower rate on, so nothing
// above the codec's band folds back into it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qom {

class Resampler {
 public:
  // Both rates positive.
  Resampler(int32_t inRate, int32_t outRate);

  // A whole signal: output sample n stands for the input's time
  // n * inRate / outRate; before and after the signal is silence. The
  // output has ceil(size * outRate / inRate) samples.
  std::vector<float> Resample(std::span<const float> in) const;

  // How far (in input samples) the filter reaches either side.
  int32_t HalfLength() const { return _halfLength; }

 private:
  float Kernel(double x) const;  // x in input samples, |x| < _halfLength

  int32_t _inRate, _outRate;
  int32_t _halfLength = 0;
  std::vector<float> _table;  // the kernel at steps of 1 / kPhases from 0 on
  // For a ratio of small numbers (44.1 kHz to 8 kHz: 80 phases) the taps of
  // every phase at once, 2 * _halfLength each; empty for any other ratio.
  int32_t _phaseCount = 0;
  int32_t _phaseStep = 1;  // gcd of the rates: the input time's fraction is a multiple of it / outRate
  std::vector<float> _phases;
};

}  // namespace qom
