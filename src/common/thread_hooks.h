// What a thread the program starts runs on itself first and last: on
// Windows, its COM (common/com_thread_win.h).
#pragma once

#include <functional>

namespace qom {

struct ThreadHooks {
  std::function<void()> onThreadStart = {};
  std::function<void()> onThreadEnd = {};
};

// Nothing may unwind out of a thread: a hook that throws leaves the thread
// without what it sets up, and the thread's work goes on.
inline void RunThreadHook(const std::function<void()>& hook) noexcept {
  try {
    if (hook) hook();
  } catch (...) {
  }
}

}  // namespace qom
