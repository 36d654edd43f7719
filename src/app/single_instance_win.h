// One running copy per program folder: a second start brings the running
// window to the front and ends before it touches any data file.
#pragma once

#include <windows.h>

#include <string>

#include "common/unique_handle_win.h"

namespace qom {

class SingleInstance {
 public:
  // exePath: this executable's full path. The lock is a file in the
  // folder's QOMdata, so every path that reaches the folder (a link, a
  // junction, subst, a mapped drive, a UNC or 8.3 name) meets the same lock.
  explicit SingleInstance(const std::wstring& exePath);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool IsFirst() const { return _first; }
  // Shows the running copy's window (waiting a little while it starts up).
  void ActivateRunningWindow() const;

 private:
  std::wstring _exePath;
  FileHandle _lock;
  KernelHandle _mutex;
  bool _first = true;
};

}  // namespace qom
