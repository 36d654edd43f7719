// One ordered list of what the fakes were asked to do, so a test can check
// the order of calls across several of them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qom::fakes {

struct Journal {
  std::vector<std::string> entries;

  void Add(std::string entry) { entries.push_back(std::move(entry)); }
  // Index of the first entry equal to entry, or -1.
  int IndexOf(const std::string& entry) const {
    const auto it = std::find(entries.begin(), entries.end(), entry);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
  }
};

}  // namespace qom::fakes
