#include "common/ini_value.h"

#include <vector>

#include "common/text.h"

namespace qom {

// The value as the read function hands it out: one pair of matching quotes
// around it is removed, then it is cut to what fits the caller's buffer. The
// buffer is counted in characters first and then in bytes, and a character
// that does not fit whole is left out, as the conversion back to the code
// page does.
std::string_view IniValueAsRead(std::string_view v) {
  constexpr size_t kRoom = kIniValueLimit + 1;
  if (v.size() <= kIniValueLimit) {
    // Fits whole, in characters and in bytes: only the quotes can go, and
    // they are single bytes, so the last character must start at the last
    // byte.
    size_t last = 0;  // start of the last character
    size_t chars = 0;
    for (size_t i = 0; i < v.size(); i += GbkCharLength(v, i), ++chars) last = i;
    const bool quoted = chars >= 2 && (v[0] == '\'' || v[0] == '"') && last == v.size() - 1 && v.back() == v[0];
    return quoted ? v.substr(1, v.size() - 2) : v;
  }
  std::vector<size_t> starts;  // offset of every character, then the end
  for (size_t i = 0; i < v.size(); i += GbkCharLength(v, i)) starts.push_back(i);
  starts.push_back(v.size());
  const size_t chars = starts.size() - 1;

  const bool quoted = chars >= 2 && (v[0] == '\'' || v[0] == '"') &&
                      starts[chars] - starts[chars - 1] == 1 && v.back() == v[0];
  const size_t first = quoted ? 1 : 0;
  const size_t remaining = chars - first;
  size_t count = remaining < kRoom - 1 ? remaining : kRoom - 1;
  // The closing quote is dropped only when the whole value fitted, and then
  // the last character copied goes, whatever it is.
  if (quoted && kRoom >= remaining) --count;

  size_t last = first + count;
  while (last > first && starts[last] - starts[first] > kIniValueLimit) --last;
  return v.substr(starts[first], starts[last] - starts[first]);
}

}  // namespace qom
