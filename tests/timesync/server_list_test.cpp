// The server list of "服务器": host or host:port, comma-separated.
#include "timesync/server_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qom {
namespace {

// Runs the server setting through ParseTimeServers and compares the list in order. Blank text
// means the defaults, while text with separators but no usable entry gives an empty list. Spaces
// around an entry are trimmed, and a missing port becomes 123. An entry with a bad port, no host
// or an inner space is dropped without spoiling its neighbours.
TEST(ServerList, ReadsHostsAndPortsAndFallsBackToTheDefault) {
  const std::vector<TimeServer> defaults = {{"ntp.aliyun.com", 123}, {"ntp.tencent.com", 123}, {"cn.pool.ntp.org", 123}};
  struct Case {
    const char* text;
    std::vector<TimeServer> servers;
  };
  const Case cases[] = {
      {"", defaults},
      {"  \t", defaults},
      {"ntp.aliyun.com,ntp.tencent.com,cn.pool.ntp.org", defaults},
      {"127.0.0.1:12300", {{"127.0.0.1", 12300}}},
      {" time.school.cn , 10.0.0.5:1123 ,", {{"time.school.cn", 123}, {"10.0.0.5", 1123}}},
      {"a:0,b:65536,c:x,d:,:5,e f,g:65535", {{"g", 65535}}},
      {",,,", {}},
      {"[::1]:123,h", {{"h", 123}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimeServers(c.text), c.servers) << c.text;
}

TEST(ServerList, NamesTheServersAsTheLogDoes) {
  EXPECT_EQ(TimeServerNames(ParseTimeServers("")), "ntp.aliyun.com,ntp.tencent.com,cn.pool.ntp.org");
  // Port 123 is left out of the name even when it was typed, so a:123 becomes a, while port 9
  // stays.
  EXPECT_EQ(TimeServerNames(ParseTimeServers("a:123,127.0.0.1:9")), "a,127.0.0.1:9");
}

}  // namespace
}  // namespace qom
