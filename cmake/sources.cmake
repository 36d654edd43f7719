# Which files belong where: the core is every file of src/ that is not a
# Windows file; Windows files end in _win.cpp.
file(GLOB_RECURSE QOM_ALL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
set(QOM_CORE_SOURCES ${QOM_ALL_SOURCES})
list(FILTER QOM_CORE_SOURCES EXCLUDE REGEX "_win\\.cpp$")
set(QOM_WIN_SOURCES ${QOM_ALL_SOURCES})
list(FILTER QOM_WIN_SOURCES INCLUDE REGEX "_win\\.cpp$")
list(FILTER QOM_WIN_SOURCES EXCLUDE REGEX "/winmain_win\\.cpp$")

set(QOM_TEST_AREAS common tasks schedule audio program support timesync stream)
# Test-only code that tests of several areas and the benchmarks share; the
# native tree adds the POSIX pieces.
set(QOM_TEST_SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/tests/audio/capture_output.cpp)
set(QOM_NATIVE_TEST_SUPPORT_SOURCES ${QOM_TEST_SUPPORT_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/common/posix_file_system.cpp
    ${CMAKE_SOURCE_DIR}/tests/schedule/steady_second_waiter.cpp)
set(QOM_FIXTURES ${CMAKE_SOURCE_DIR}/tests/audio/fixtures)

# GBK literals: the compiler turns the UTF-8 source texts into code page 936.
# GB18030 rather than GBK for GCC: the two encode every character of code
# page 936 alike, and the C++ library headers hold a "µ" literal that GBK
# lacks. Clang has no such option (the fuzz build takes no GBK file).
if(MSVC)
  set(QOM_GBK_FLAGS /source-charset:utf-8 /execution-charset:.936)
  set(QOM_WARNINGS /W4 /wd4100)
else()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(QOM_GBK_FLAGS -finput-charset=UTF-8 -fexec-charset=GB18030)
  endif()
  set(QOM_WARNINGS -Wall -Wextra -Wno-unused-parameter)
endif()
