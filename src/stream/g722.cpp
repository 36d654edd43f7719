#include "stream/g722.h"

#include <algorithm>

namespace qom {
namespace {

int Saturate(int v) { return std::clamp(v, -32768, 32767); }

// The QMF's 24 coefficients (symmetric).
constexpr std::array<int, 24> kQmf = {3,    -11,  -11,  53,   12,  -156, 32,   362, -210, -805, 951, 3876,
                                      3876, 951, -805, -210, 362, 32,   -156, 12,  53,   -11,  -11, 3};

// Lower band: the quantizer's decision levels (to be scaled by det), the six-bit codes
// of each interval for a negative and a positive difference, and the
// four-bit and six-bit inverse quantizers.
constexpr std::array<int, 30> kQ6 = {0,   35,  72,  110, 150, 190, 233, 276,  323,  370,  422,  473,  530,  587,  650,
                                     714, 786, 858, 940, 1023, 1121, 1219, 1339, 1458, 1612, 1765, 1980, 2195, 2557, 2919};
constexpr std::array<int, 31> kNegativeLowCode = {0,  63, 62, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
                                                  18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4};
constexpr std::array<int, 31> kPositiveLowCode = {0,  61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
                                                  46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32};
constexpr std::array<int, 16> kQm4 = {0,     -20456, -12896, -8968, -6288, -4240, -2584, -1200,
                                      20456, 12896,  8968,   6288,  4240,  2584,  1200,  0};
constexpr std::array<int, 64> kQm6 = {
    -136,   -136,   -136,   -136,   -24808, -21904, -19008, -16704, -14984, -13512, -12280, -11192, -10232,
    -9360,  -8576,  -7856,  -7192,  -6576,  -6000,  -5456,  -4944,  -4464,  -4008,  -3576,  -3168,  -2776,
    -2400,  -2032,  -1688,  -1360,  -1040,  -728,   24808,  21904,  19008,  16704,  14984,  13512,  12280,
    11192,  10232,  9360,   8576,   7856,   7192,   6576,   6000,   5456,   4944,   4464,   4008,   3576,
    3168,   2776,   2400,   2032,   1688,   1360,   1040,   728,    432,    136,    -432,   -136};
// The four-bit code's step in the log scale factor.
constexpr std::array<int, 16> kRl42 = {0, 7, 6, 5, 4, 3, 2, 1, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr std::array<int, 8> kWl = {-60, -30, 58, 172, 334, 538, 1198, 3042};

// Higher band: the two-bit codes, the inverse quantizer and the steps.
constexpr std::array<int, 3> kNegativeHighCode = {0, 1, 0};
constexpr std::array<int, 3> kPositiveHighCode = {0, 3, 2};
constexpr std::array<int, 4> kQm2 = {-7408, -1616, 7408, 1616};
constexpr std::array<int, 4> kRh2 = {2, 1, 2, 1};
constexpr std::array<int, 3> kWh = {0, -214, 798};

// 2048 * 2^(i/32): the antilog of the scale factor's fraction.
constexpr std::array<int, 32> kIlb = {2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543,
                                      2599, 2656, 2714, 2774, 2834, 2896, 2960, 3025, 3091, 3158, 3228,
                                      3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008};

// The quantizer scale from the log scale factor; shiftBase is 8 for the
// lower band, 10 for the higher.
int ScaleOf(int nb, int shiftBase) {
  const int fraction = (nb >> 6) & 31;
  const int shift = shiftBase - (nb >> 11);
  const int scale = shift < 0 ? kIlb[static_cast<size_t>(fraction)] << -shift
                              : kIlb[static_cast<size_t>(fraction)] >> shift;
  return scale << 2;
}

void AdaptLowScale(G722Band& band, int code4) {
  const int nb = ((band.nb * 32512) >> 15) + kWl[static_cast<size_t>(kRl42[static_cast<size_t>(code4)])];
  band.nb = std::clamp(nb, 0, 18432);
  band.det = ScaleOf(band.nb, 8);
}

void AdaptHighScale(G722Band& band, int code2) {
  const int nb = ((band.nb * 32512) >> 15) + kWh[static_cast<size_t>(kRh2[static_cast<size_t>(code2)])];
  band.nb = std::clamp(nb, 0, 22528);
  band.det = ScaleOf(band.nb, 10);
}

bool SameSign(int x, int y) { return (x < 0) == (y < 0); }

// The adaptive predictor after a quantized difference dq: the
// reconstruction, the update of the pole and zero coefficients, and the
// next signal estimate.
void Predict(G722Band& band, int dq) {
  const int r = Saturate(band.s + dq);
  const int p = Saturate(band.sz + dq);

  // Second pole coefficient first: the first one's limit depends on it.
  const int a1Term = std::min(32767, SameSign(p, band.p[1]) ? -Saturate(band.a[1] * 4) : Saturate(band.a[1] * 4));
  int a2 = SameSign(p, band.p[2]) ? 128 : -128;
  a2 += a1Term >> 7;
  a2 += (band.a[2] * 32512) >> 15;
  a2 = std::clamp(a2, -12288, 12288);

  int a1 = Saturate((SameSign(p, band.p[1]) ? 192 : -192) + ((band.a[1] * 32640) >> 15));
  const int a1Limit = Saturate(15360 - a2);
  a1 = std::clamp(a1, -a1Limit, a1Limit);

  const int step = dq == 0 ? 0 : 128;
  for (size_t i = 1; i < 7; ++i) {
    const int towards = SameSign(dq, band.d[i]) ? step : -step;
    band.b[i] = Saturate(towards + ((band.b[i] * 32640) >> 15));
  }

  for (size_t i = 6; i > 1; --i) band.d[i] = band.d[i - 1];
  band.d[1] = dq;
  band.r[2] = band.r[1];
  band.r[1] = r;
  band.p[2] = band.p[1];
  band.p[1] = p;
  band.a[1] = a1;
  band.a[2] = a2;

  band.sp = Saturate(((band.a[1] * Saturate(band.r[1] * 2)) >> 15) + ((band.a[2] * Saturate(band.r[2] * 2)) >> 15));
  int sz = 0;
  for (size_t i = 1; i < 7; ++i) sz += (band.b[i] * Saturate(band.d[i] * 2)) >> 15;
  band.sz = Saturate(sz);
  band.s = Saturate(band.sp + band.sz);
}

void Reset(G722Band& low, G722Band& high) {
  low = G722Band{};
  high = G722Band{};
  low.det = 32;
  high.det = 8;
}

}  // namespace

G722Encoder::G722Encoder() { Reset(_low, _high); }

uint8_t G722Encoder::EncodePair(int first, int second) {
  std::copy(_x.begin() + 2, _x.end(), _x.begin());
  _x[22] = first;
  _x[23] = second;
  // xA: the even coefficients on the newest sample and every second one
  // before it; xB: the odd coefficients on the others.
  int xa = 0, xb = 0;
  for (size_t i = 0; i < 12; ++i) {
    xa += kQmf[2 * i] * _x[23 - 2 * i];
    xb += kQmf[2 * i + 1] * _x[22 - 2 * i];
  }
  const int xLow = (xa + xb) >> 14;
  const int xHigh = (xa - xb) >> 14;

  // Lower band: six bits.
  const int el = Saturate(xLow - _low.s);
  const int lowMagnitude = el >= 0 ? el : -(el + 1);
  size_t level = 1;
  while (level < 30 && lowMagnitude >= ((kQ6[level] * _low.det) >> 12)) ++level;
  const int lowCode = el < 0 ? kNegativeLowCode[level] : kPositiveLowCode[level];
  const int code4 = lowCode >> 2;
  const int dLow = (_low.det * kQm4[static_cast<size_t>(code4)]) >> 15;
  AdaptLowScale(_low, code4);
  Predict(_low, dLow);

  // Higher band: two bits.
  const int eh = Saturate(xHigh - _high.s);
  const int highMagnitude = eh >= 0 ? eh : -(eh + 1);
  const size_t highLevel = highMagnitude >= ((564 * _high.det) >> 12) ? 2 : 1;
  const int highCode = eh < 0 ? kNegativeHighCode[highLevel] : kPositiveHighCode[highLevel];
  const int dHigh = (_high.det * kQm2[static_cast<size_t>(highCode)]) >> 15;
  AdaptHighScale(_high, highCode);
  Predict(_high, dHigh);

  return static_cast<uint8_t>((highCode << 6) | lowCode);
}

std::vector<uint8_t> G722Encoder::Encode(std::span<const int16_t> samples) {
  std::vector<uint8_t> codes;
  codes.reserve((samples.size() + 1) / 2);
  size_t i = 0;
  if (_hasPending && !samples.empty()) {
    codes.push_back(EncodePair(_pending, samples[0]));
    _hasPending = false;
    i = 1;
  }
  for (; i + 1 < samples.size(); i += 2) codes.push_back(EncodePair(samples[i], samples[i + 1]));
  if (i < samples.size()) {
    _pending = samples[i];
    _hasPending = true;
  }
  return codes;
}

G722Decoder::G722Decoder() { Reset(_low, _high); }

std::vector<int16_t> G722Decoder::Decode(std::span<const uint8_t> codes) {
  std::vector<int16_t> out;
  out.reserve(codes.size() * 2);
  for (uint8_t code : codes) {
    const int lowCode = code & 0x3F;
    const int highCode = code >> 6;

    // Lower band: the output takes all six bits, the predictor four.
    const int rLow = std::clamp(_low.s + ((_low.det * kQm6[static_cast<size_t>(lowCode)]) >> 15), -16384, 16383);
    const int code4 = lowCode >> 2;
    const int dLow = (_low.det * kQm4[static_cast<size_t>(code4)]) >> 15;
    AdaptLowScale(_low, code4);
    Predict(_low, dLow);

    const int dHigh = (_high.det * kQm2[static_cast<size_t>(highCode)]) >> 15;
    const int rHigh = std::clamp(dHigh + _high.s, -16384, 16383);
    AdaptHighScale(_high, highCode);
    Predict(_high, dHigh);

    // Receive QMF: the sum and the difference of the bands, each filtered
    // by half the coefficients.
    std::copy(_x.begin() + 2, _x.end(), _x.begin());
    _x[22] = rLow + rHigh;
    _x[23] = rLow - rHigh;
    int first = 0, second = 0;
    for (size_t i = 0; i < 12; ++i) {
      first += kQmf[2 * i] * _x[23 - 2 * i];
      second += kQmf[2 * i + 1] * _x[22 - 2 * i];
    }
    out.push_back(static_cast<int16_t>(Saturate(first >> 11)));
    out.push_back(static_cast<int16_t>(Saturate(second >> 11)));
  }
  return out;
}

}  // namespace qom
