// Measures of a tone in PCM for the stream tests: its level, the frequency
// of its strongest component, and the error against a reference.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace qom::test {

inline std::vector<int16_t> Tone(double frequency, double amplitude, int sampleRate, size_t count) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / sampleRate)));
  }
  return out;
}

template <typename T>
double Rms(const std::vector<T>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(v[i]) * double(v[i]);
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// The amplitude of the component at frequency (a single-bin DFT over a
// Hann window), from..to.
template <typename T>
double AmplitudeAt(const std::vector<T>& v, size_t from, size_t to, double frequency, int sampleRate) {
  double re = 0, im = 0, weight = 0;
  const size_t n = to - from;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
    const double phase = 2 * std::numbers::pi * frequency * double(i) / sampleRate;
    re += w * double(v[from + i]) * std::cos(phase);
    im += w * double(v[from + i]) * std::sin(phase);
    weight += w;
  }
  return 2 * std::sqrt(re * re + im * im) / weight;
}

// The frequency of a tone from its zero crossings (upwards), from..to.
template <typename T>
double ZeroCrossingFrequency(const std::vector<T>& v, size_t from, size_t to, int sampleRate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (v[i - 1] < 0 && v[i] >= 0) {
      const double at = double(i - 1) + double(-v[i - 1]) / double(v[i] - v[i - 1]);
      if (first < 0) first = at; else ++crossings;
      last = at;
    }
  }
  return crossings > 0 ? crossings * sampleRate / (last - first) : 0;
}

}  // namespace qom::test
