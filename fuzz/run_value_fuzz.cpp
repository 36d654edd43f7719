// fuzz-sources: program/start_at_boot.cpp program/startup_task_xml.cpp common/text.cpp
// Reads any bytes as a Run value and a program path (split at the first zero
// byte) and asks whether the value starts that program. The value is written
// by other programs, so it may hold anything; the answer must never read out
// of bounds, and the path itself, quoted or alone, always names the program.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program/start_at_boot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  const std::string_view commandLine = bytes.substr(0, zero);
  const std::string_view exePath = zero == std::string_view::npos ? std::string_view() : bytes.substr(zero + 1);
  qom::RunValueNamesExecutable(commandLine, exePath);

  const bool plainPath = !exePath.empty() && exePath.find('"') == std::string_view::npos &&
                         static_cast<unsigned char>(exePath.front()) > ' ' &&
                         static_cast<unsigned char>(exePath.back()) > ' ';
  if (plainPath) {
    const std::string exe(exePath);
    if (!qom::RunValueNamesExecutable(exe, exe)) std::abort();
    if (!qom::RunValueNamesExecutable("\"" + exe + "\" /autorun", exe)) std::abort();
    if (!qom::RunValueNamesExecutable(" \"" + exe + "\"", exe)) std::abort();
  }
  return 0;
}
