// The network time protocol's 64-bit time stamps (seconds since 1900 and a
// binary fraction) and the microseconds since 1970 the program counts in.
#pragma once

#include <cstdint>

namespace qom {

// UTC microseconds since 1970-01-01 as an NTP time stamp (the era wraps in 2036).
uint64_t NtpFromUnixMicros(int64_t unixMicros);

// An NTP time stamp as UTC microseconds since 1970, in the era (of 2^32
// seconds) that puts it nearest to near: a stamp carries no era of its own.
int64_t UnixMicrosFromNtp(uint64_t ntp, int64_t near);

}  // namespace qom
