#include "common/ntp_time.h"

namespace qom {
namespace {

constexpr int64_t kSecondsFrom1900To1970 = 2208988800LL;
constexpr int64_t kEraSeconds = int64_t{1} << 32;
constexpr int64_t kMicrosPerSecond = 1000000;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

uint64_t NtpFromUnixMicros(int64_t unixMicros) {
  const int64_t seconds = FloorDiv(unixMicros, kMicrosPerSecond);
  const int64_t micros = unixMicros - seconds * kMicrosPerSecond;
  const uint64_t ntpSeconds = static_cast<uint64_t>(seconds + kSecondsFrom1900To1970) & 0xFFFFFFFFu;
  // Rounded up, so that reading the stamp back gives the same microsecond.
  const uint64_t fraction = ((static_cast<uint64_t>(micros) << 32) + kMicrosPerSecond - 1) / kMicrosPerSecond;
  return (ntpSeconds << 32) | (fraction & 0xFFFFFFFFu);
}

int64_t UnixMicrosFromNtp(uint64_t ntp, int64_t near) {
  const int64_t stampSeconds = static_cast<int64_t>(ntp >> 32) - kSecondsFrom1900To1970;
  const int64_t micros = static_cast<int64_t>(((ntp & 0xFFFFFFFFu) * kMicrosPerSecond) >> 32);
  const int64_t nearSeconds = FloorDiv(near, kMicrosPerSecond);
  // The era whose second lies within half an era of near's.
  const int64_t era = FloorDiv(nearSeconds - stampSeconds + kEraSeconds / 2, kEraSeconds);
  return (stampSeconds + era * kEraSeconds) * kMicrosPerSecond + micros;
}

}  // namespace qom
