// The time servers the program asks: a comma-separated list of host or
// host:port (port 123 unless named), as the user keeps it in the INI file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qom {

inline constexpr uint16_t kSntpPort = 123;
inline constexpr std::string_view kDefaultTimeServers = "ntp.aliyun.com,ntp.tencent.com,cn.pool.ntp.org";

struct TimeServer {
  std::string host;
  uint16_t port = kSntpPort;
  friend bool operator==(const TimeServer&, const TimeServer&) = default;
};

// Blanks around an entry are dropped, and so are empty entries and those
// whose port is not a number from 1 to 65535 or whose host is empty or
// holds a blank. An empty or blank text is the default list.
std::vector<TimeServer> ParseTimeServers(std::string_view text);

// The list as the log names it: the hosts, comma-separated, with a port
// other than 123.
std::string TimeServerNames(const std::vector<TimeServer>& servers);
std::string TimeServerName(const TimeServer& server);

}  // namespace qom
