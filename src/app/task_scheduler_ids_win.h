// Class and interface ids of the Task Scheduler 2.0 service. Defined here
// because MinGW-w64 keeps them in a separate static library.
#pragma once

#include <windows.h>

namespace qom {

inline constexpr GUID kTaskSchedulerClassId = {
    0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};
inline constexpr GUID kTaskServiceInterfaceId = {
    0x2faba4c7, 0x4da9, 0x4013, {0x96, 0x97, 0x20, 0xcc, 0x3f, 0xd4, 0x0f, 0x85}};

}  // namespace qom
