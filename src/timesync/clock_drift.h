// The PC clock's rate error, from the offsets of the last syncs, and the
// offset it predicts between them, so that the bell stays on time while the
// network is down for days.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qom {

// One good sync: the PC's local clock in ms since 1970 and the offset that
// was measured then (true time = PC + offset).
struct OffsetPoint {
  int64_t pcMs = 0;
  int64_t offsetUs = 0;
  friend bool operator==(const OffsetPoint&, const OffsetPoint&) = default;
};

inline constexpr int64_t kMinRateSpanMs = 3600 * 1000;  // a rate needs syncs an hour apart at least
inline constexpr double kMaxRatePpm = 500.0;
inline constexpr size_t kMaxOffsetPoints = 48;

class ClockDrift {
 public:
  ClockDrift() = default;
  ClockDrift(std::vector<OffsetPoint> points, double ratePpm);

  // A new sync; the rate is fitted again (least squares) when the points
  // kept span an hour or more, and keeps its last value otherwise.
  void Add(const OffsetPoint& point);
  // The PC clock was set: the offsets before no longer line up with the
  // ones to come. The rate stays.
  void ForgetPoints() { _points.clear(); }

  // The rate error in parts per million: how many µs the offset grows per s.
  double RatePpm() const { return _ratePpm; }
  const std::vector<OffsetPoint>& Points() const { return _points; }

 private:
  void Fit();

  std::vector<OffsetPoint> _points;  // oldest first
  double _ratePpm = 0.0;
};

// The offset at pcMs: the last one measured, moved on at the rate.
int64_t PredictOffsetUs(const OffsetPoint& last, double ratePpm, int64_t pcMs);

}  // namespace qom
