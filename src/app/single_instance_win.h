// One running copy per program folder: a second start brings the running
// window to the front and ends before it touches any file.
#pragma once

#include <windows.h>

#include <string>

namespace qom {

class SingleInstance {
 public:
  // exePath: this executable's full path; the lock is named after its folder.
  explicit SingleInstance(const std::wstring& exePath);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool IsFirst() const { return _first; }
  // Shows the running copy's window (waiting a little while it starts up).
  void ActivateRunningWindow() const;

 private:
  std::wstring _exePath;
  HANDLE _mutex = nullptr;
  bool _first = true;
};

}  // namespace qom
