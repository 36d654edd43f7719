/*
 * Turns comma-separated text into host and port pairs, and such pairs back into text. Blank text
 * is replaced by the default list before splitting. Entries that do not parse are dropped
 * silently, so text with only bad entries gives an empty list, not the defaults.
 */
#include "timesync/server_list.h"

namespace qom {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool ParsePort(std::string_view text, uint16_t& port) {
  // Five digits at most keep the value below 100000, so the sum cannot overflow; leading zeros
  // count, so "000123" is refused.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool ParseEntry(std::string_view entry, TimeServer& server) {
  std::string_view host = entry;
  server.port = kSntpPort;
  const size_t colon = entry.rfind(':');
  if (colon != std::string_view::npos) {
    host = Trimmed(entry.substr(0, colon));
    // A colon promises a port: "host:" fails here instead of falling back to kSntpPort.
    if (!ParsePort(Trimmed(entry.substr(colon + 1)), server.port)) return false;
  }
  // The split was at the last colon, so one still in the host, as in "::1", refuses the entry.
  if (host.empty() || host.find(':') != std::string_view::npos) return false;
  for (char c : host) {
    if (IsBlank(c)) return false;
  }
  server.host.assign(host);
  return true;
}

}  // namespace

std::vector<TimeServer> ParseTimeServers(std::string_view text) {
  if (Trimmed(text).empty()) text = kDefaultTimeServers;
  std::vector<TimeServer> servers;
  while (true) {
    const size_t comma = text.find(',');
    // For the last entry comma is npos, and substr then takes all that remains.
    const std::string_view entry = Trimmed(text.substr(0, comma));
    TimeServer server;
    if (!entry.empty() && ParseEntry(entry, server)) servers.push_back(std::move(server));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return servers;
}

std::string TimeServerName(const TimeServer& server) {
  return server.port == kSntpPort ? server.host : server.host + ":" + std::to_string(server.port);
}

std::string TimeServerNames(const std::vector<TimeServer>& servers) {
  std::string names;
  for (const TimeServer& server : servers) {
    if (!names.empty()) names += ',';
    names += TimeServerName(server);
  }
  return names;
}

}  // namespace qom
