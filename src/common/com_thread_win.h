// COM as each thread of the program has it: set up once by the thread as it
// starts and undone as it ends, never around a single call. Every thread
// that reaches Core Audio (the volumes) or another COM object has it; the
// table of which thread is in which apartment is in docs/architecture.md,
// "Threads".
#pragma once

namespace qom {

// The UI thread's: OLE, which puts the thread into a single-threaded
// apartment. The Open and Save dialogs host the shell's folder view, which
// needs OLE on the thread that shows them (drag and drop, the clipboard, the
// view's own objects); the task scheduler and the volumes work in that
// apartment too. Held by wWinMain around everything the window does.
class OleForThisThread {
 public:
  OleForThisThread() noexcept;
  // Only undoes an initialisation that succeeded.
  ~OleForThisThread();
  OleForThisThread(const OleForThisThread&) = delete;
  OleForThisThread& operator=(const OleForThisThread&) = delete;

 private:
  bool _initialized;
};

// The multithreaded apartment, for the threads that run no message loop:
// the scheduler's and each playback's. Passed as their thread start and end
// hooks.
void InitializeComForThisThread() noexcept;
// Only undoes an initialisation that succeeded on this thread.
void UninitializeComForThisThread() noexcept;

}  // namespace qom
