// COM for the scheduler thread, which calls the session volume. Pass these
// as the scheduler's thread start and end hooks.
#pragma once

namespace qom {

// Multithreaded apartment: the scheduler thread runs no message loop.
void InitializeComForThisThread() noexcept;
// Only undoes an initialisation that succeeded on this thread.
void UninitializeComForThisThread() noexcept;

}  // namespace qom
