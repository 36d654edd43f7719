#include "timesync/clock_drift.h"

#include <algorithm>
#include <cmath>

namespace qom {
namespace {

double Bounded(double ratePpm) {
  if (!std::isfinite(ratePpm)) return 0.0;
  return std::clamp(ratePpm, -kMaxRatePpm, kMaxRatePpm);
}

}  // namespace

ClockDrift::ClockDrift(std::vector<OffsetPoint> points, double ratePpm)
    : _points(std::move(points)), _ratePpm(Bounded(ratePpm)) {
  std::sort(_points.begin(), _points.end(), [](const OffsetPoint& a, const OffsetPoint& b) { return a.pcMs < b.pcMs; });
  if (_points.size() > kMaxOffsetPoints) _points.erase(_points.begin(), _points.end() - kMaxOffsetPoints);
}

void ClockDrift::Add(const OffsetPoint& point) {
  // A point from before the last one (the clock went back) starts anew.
  if (!_points.empty() && point.pcMs <= _points.back().pcMs) _points.clear();
  _points.push_back(point);
  if (_points.size() > kMaxOffsetPoints) _points.erase(_points.begin());
  Fit();
}

// Least squares on times and offsets taken relative to the first point, so
// that the sums stay small enough for doubles to hold them exactly.
void ClockDrift::Fit() {
  if (_points.size() < 2 || _points.back().pcMs - _points.front().pcMs < kMinRateSpanMs) return;
  const OffsetPoint& origin = _points.front();
  double sumT = 0, sumO = 0;
  for (const OffsetPoint& p : _points) {
    sumT += static_cast<double>(p.pcMs - origin.pcMs);
    sumO += static_cast<double>(p.offsetUs - origin.offsetUs);
  }
  const double n = static_cast<double>(_points.size());
  const double meanT = sumT / n, meanO = sumO / n;
  double covariance = 0, variance = 0;
  for (const OffsetPoint& p : _points) {
    const double t = static_cast<double>(p.pcMs - origin.pcMs) - meanT;
    covariance += t * (static_cast<double>(p.offsetUs - origin.offsetUs) - meanO);
    variance += t * t;
  }
  if (variance <= 0) return;
  // One µs of offset per ms of clock is 1000 parts per million.
  _ratePpm = Bounded(covariance / variance * 1000.0);
}

int64_t PredictOffsetUs(const OffsetPoint& last, double ratePpm, int64_t pcMs) {
  const double moved = Bounded(ratePpm) * static_cast<double>(pcMs - last.pcMs) / 1000.0;
  return last.offsetUs + static_cast<int64_t>(std::llround(moved));
}

}  // namespace qom
