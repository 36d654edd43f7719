// One ordered list of the calls that the fakes were asked to make, shared by
// several fakes so that a test can compare the order of calls across them.
// Any thread may add to it: the scheduler's thread and the test's thread do.
//
// Every entry is written the same way, as the call it records:
// "Name(argument, argument)", texts as they are, whole numbers in decimal,
// levels with every digit a float holds (0.4 and 0.404 never read alike).
#pragma once

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qom::fakes {

inline std::string CallArgument(std::string_view text) { return std::string(text); }
inline std::string CallArgument(const char* text) { return text; }
inline std::string CallArgument(bool value) { return value ? "true" : "false"; }
inline std::string CallArgument(float level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(level));  // exact for a float
  return text;
}
template <typename Integer>
  requires std::is_integral_v<Integer>
std::string CallArgument(Integer value) {
  return std::to_string(value);
}

// The journal's text of a call: Call("PlayMusic", 1, "a.mp3") is "PlayMusic(1, a.mp3)".
template <typename... Arguments>
std::string Call(std::string_view name, const Arguments&... arguments) {
  const std::vector<std::string> parts{CallArgument(arguments)...};
  std::string text(name);
  text += '(';
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text + ')';
}

class CallJournal {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(_mutex);
    _entries.push_back(std::move(entry));
  }
  std::vector<std::string> Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
  }
  // The entries from index first on (none when there are fewer).
  std::vector<std::string> EntriesFrom(size_t first) const {
    std::lock_guard lock(_mutex);
    if (first >= _entries.size()) return {};
    return {_entries.begin() + static_cast<std::ptrdiff_t>(first), _entries.end()};
  }
  size_t Size() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
  }
  void Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
  }
  // Index of the first entry equal to entry, or -1.
  int IndexOf(const std::string& entry) const {
    std::lock_guard lock(_mutex);
    const auto it = std::find(_entries.begin(), _entries.end(), entry);
    return it == _entries.end() ? -1 : static_cast<int>(it - _entries.begin());
  }
  int Count(const std::string& entry) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count(_entries.begin(), _entries.end(), entry));
  }

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _entries;
};

}  // namespace qom::fakes
