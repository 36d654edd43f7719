#include "stream/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace qom {
namespace {

constexpr int kPhases = 256;          // table steps per input sample, linearly interpolated
constexpr double kStopbandDb = 80;
constexpr double kPassEdge = 0.425;   // of the lower rate
constexpr double kStopEdge = 0.5;
constexpr int32_t kMostPhases = 4096;   // beyond, the table is interpolated instead

// The modified Bessel function of the first kind, order 0, by its series.
double BesselI0(double x) {
  double sum = 1, term = 1;
  const double q = x * x / 4;
  for (int k = 1; k < 60; ++k) {
    term *= q / (double(k) * double(k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

}  // namespace

Resampler::Resampler(int32_t inRate, int32_t outRate) : _inRate(inRate), _outRate(outRate) {
  if (inRate == outRate) return;
  const double base = std::min(inRate, outRate);
  // Cut-off halfway through the transition band, in cycles per input sample.
  const double cutoff = (kPassEdge + kStopEdge) / 2 * base / inRate;
  const double transition = (kStopEdge - kPassEdge) * base / inRate;
  // Kaiser's estimates of the length and the window's shape for the stopband.
  const double length = (kStopbandDb - 7.95) / (14.36 * transition) + 1;
  _halfLength = static_cast<int32_t>(std::ceil(length / 2));
  const double beta = 0.1102 * (kStopbandDb - 8.7);
  const double i0Beta = BesselI0(beta);
  _table.resize(static_cast<size_t>(_halfLength) * kPhases + 2);
  for (size_t k = 0; k < _table.size(); ++k) {
    const double x = double(k) / kPhases;
    const double ratio = x / _halfLength;
    const double window = ratio >= 1 ? 0 : BesselI0(beta * std::sqrt(1 - ratio * ratio)) / i0Beta;
    const double arg = 2 * cutoff * x;
    const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    _table[k] = static_cast<float>(2 * cutoff * sinc * window);
  }
  _phaseStep = std::gcd(inRate, outRate);
  const int32_t phases = outRate / _phaseStep;
  if (phases > kMostPhases) return;
  _phaseCount = phases;
  const size_t taps = static_cast<size_t>(2 * _halfLength);
  _phases.resize(static_cast<size_t>(phases) * taps);
  for (int32_t p = 0; p < phases; ++p) {
    const double fraction = double(p) / phases;
    for (size_t j = 0; j < taps; ++j) {
      const double x = fraction + _halfLength - 1 - double(j);
      _phases[static_cast<size_t>(p) * taps + j] = std::fabs(x) < _halfLength ? Kernel(x) : 0.0f;
    }
  }
}

float Resampler::Kernel(double x) const {
  const double at = std::fabs(x) * kPhases;
  const size_t i = static_cast<size_t>(at);
  const float frac = static_cast<float>(at - double(i));
  return _table[i] + (_table[i + 1] - _table[i]) * frac;
}

std::vector<float> Resampler::Resample(std::span<const float> in) const {
  if (_inRate == _outRate) return std::vector<float>(in.begin(), in.end());
  const int64_t inCount = static_cast<int64_t>(in.size());
  const int64_t outCount = (inCount * _outRate + _inRate - 1) / _inRate;
  std::vector<float> out(static_cast<size_t>(outCount));
  if (_phaseCount > 0) {
    // Input padded with silence on both sides, so every output sample runs
    // over all its taps.
    const size_t taps = static_cast<size_t>(2 * _halfLength);
    std::vector<float> padded(in.size() + taps + 2, 0.0f);
    std::copy(in.begin(), in.end(), padded.begin() + _halfLength);
    for (int64_t n = 0; n < outCount; ++n) {
      const int64_t scaled = n * _inRate;
      const int64_t whole = scaled / _outRate;
      const size_t phase = static_cast<size_t>((scaled % _outRate) / _phaseStep);
      // Tap j is input sample whole - halfLength + 1 + j: padded index whole + 1 + j.
      const float* x = padded.data() + whole + 1;
      const float* c = _phases.data() + phase * taps;
      // Eight sums side by side, which the compiler keeps in vector registers.
      float sums[8] = {};
      size_t j = 0;
      for (; j + 8 <= taps; j += 8) {
        for (size_t lane = 0; lane < 8; ++lane) sums[lane] += x[j + lane] * c[j + lane];
      }
      float sum = 0;
      for (; j < taps; ++j) sum += x[j] * c[j];
      for (float part : sums) sum += part;
      out[static_cast<size_t>(n)] = sum;
    }
    return out;
  }
  for (int64_t n = 0; n < outCount; ++n) {
    // The time of output sample n in input samples: whole part and fraction.
    const int64_t scaled = n * _inRate;
    const int64_t whole = scaled / _outRate;
    const double t = double(whole) + double(scaled % _outRate) / _outRate;
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(t)) - _halfLength + 1);
    const int64_t last = std::min<int64_t>(inCount - 1, static_cast<int64_t>(std::floor(t)) + _halfLength);
    double sum = 0;
    for (int64_t k = first; k <= last; ++k) {
      const double x = t - double(k);
      if (std::fabs(x) < _halfLength) sum += in[static_cast<size_t>(k)] * Kernel(x);
    }
    out[static_cast<size_t>(n)] = static_cast<float>(sum);
  }
  return out;
}

}  // namespace qom
