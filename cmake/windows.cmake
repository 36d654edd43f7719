# Windows build: qom.exe and the Windows tests. Cross-built with MinGW-w64
# on Linux, the tests run under Wine (scripts/wine-exec.sh is the emulator
# ctest uses); built on Windows, they run as they are.
option(QOM_DIST "Only the release qom.exe and its zip (make dist)" OFF)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Everything statically linked, so qom.exe starts on a clean Windows.
  set(QOM_WIN_LINK -static -static-libgcc -static-libstdc++)
  set(QOM_WIN_ENTRY -municode)
  if(QOM_DIST)
    # The release leaves out every function and datum nothing calls: the
    # static C++ library brings much that the program never uses.
    # -Os rather than the default -O3: a program that waits on the clock
    # gains nothing from unrolled copies, and the release stays small (the
    # stream's coders and the resampler still take a small part of a core
    # at -Os for every zone there may be).
    string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
    string(REPLACE "-O3" "-Os" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
    add_compile_options(-ffunction-sections -fdata-sections)
    list(APPEND QOM_WIN_LINK -Wl,--gc-sections)
  endif()
elseif(MSVC)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  set(QOM_WIN_LINK)
  set(QOM_WIN_ENTRY)
else()
  message(FATAL_ERROR "qom.exe is built with GCC (MinGW-w64) or MSVC: ${CMAKE_CXX_COMPILER_ID} cannot compile "
                      "the program's texts as GBK")
endif()

# Each Windows test gets this long from ctest; under Wine the emulator ends a
# test a little earlier itself, so that its output is still printed.
set(QOM_WIN_TEST_TIMEOUT 600)
if(CMAKE_CROSSCOMPILING AND NOT QOM_DIST)
  math(EXPR wine_time_limit "${QOM_WIN_TEST_TIMEOUT} - 30")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_SOURCE_DIR}/scripts/wine-exec.sh;--prefix;${CMAKE_BINARY_DIR}/wineprefix;--time-limit;${wine_time_limit})
endif()

set(QOM_WIN_LIBS uxtheme comctl32 comdlg32 ole32 oleaut32 uuid winmm msacm32 shell32 shlwapi advapi32 user32 gdi32 kernel32)
# Winsock for the time servers.
list(APPEND QOM_WIN_LIBS ws2_32)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

# The core's GBK <-> UTF-16 conversion runs on the platform's code page
# tables (iconv in the native build): its Windows half goes into the core
# library, which the Windows layer links after itself.
set(QOM_CORE_WIN_SOURCES ${CMAKE_SOURCE_DIR}/src/common/gbk_unicode_win.cpp)
list(REMOVE_ITEM QOM_WIN_SOURCES ${QOM_CORE_WIN_SOURCES})

add_library(qom_core STATIC ${QOM_CORE_SOURCES} ${QOM_CORE_WIN_SOURCES})
target_include_directories(qom_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qom_core PUBLIC ${QOM_GBK_FLAGS} PRIVATE ${QOM_WARNINGS})

add_library(qom_win STATIC ${QOM_WIN_SOURCES})
target_compile_options(qom_win PRIVATE ${QOM_WARNINGS})
target_link_libraries(qom_win PUBLIC qom_core ${QOM_WIN_LIBS})
# The network streams of the zones go out through Winsock.
target_link_libraries(qom_win PUBLIC ws2_32)

add_executable(qom WIN32 ${CMAKE_SOURCE_DIR}/src/app/winmain_win.cpp ${CMAKE_SOURCE_DIR}/src/app/qom.rc)
target_compile_options(qom PRIVATE ${QOM_WARNINGS})
target_link_options(qom PRIVATE ${QOM_WIN_LINK} ${QOM_WIN_ENTRY})
target_link_libraries(qom PRIVATE qom_win)
# The program runs from its own folder: qom.exe sits alone in run/.
set_target_properties(qom PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/run)

if(QOM_DIST)
  include(cmake/dist.cmake)
  return()
endif()

# What `make run` starts beside qom.exe to know when to take its screenshot.
add_executable(wait_for_window_text ${CMAKE_SOURCE_DIR}/scripts/wait_for_window_text_win.cpp)
target_compile_options(wait_for_window_text PRIVATE ${QOM_WARNINGS})
target_link_options(wait_for_window_text PRIVATE ${QOM_WIN_LINK} ${QOM_WIN_ENTRY})

# GoogleTest: cross-built from Debian's sources with this toolchain; on
# Windows the one installed for the compiler (MSYS2: mingw-w64-*-gtest).
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # defines GTest::gtest too
else()
  find_package(GTest REQUIRED)
endif()

# Test-only code shared by the Windows tests and benchmarks.
add_library(qom_test_support STATIC ${QOM_TEST_SUPPORT_SOURCES})
target_include_directories(qom_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(qom_test_support PRIVATE ${QOM_WARNINGS})
target_link_libraries(qom_test_support PUBLIC qom_win)

# Tests that use the foreground, the focus, the cursor or the notification
# area (or measure the work area, which another test's tray icon shrinks),
# which are global in a Wine desktop: each runs in a desktop of its own
# (scripts/wine-exec.sh --desktop), not in the one the others share.
set(win_own_desktop_tests editor_test keyboard_test main_window_test next_bell_test power_off_settings_test
    qom_exe_test task_list_view_test tray_icon_test)

file(GLOB win_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*_test.cpp)
foreach(test_source ${win_tests})
  get_filename_component(name ${test_source} NAME_WE)
  set(target win_${name})
  add_executable(${target} ${test_source})
  # tests/win for the window fixtures, tests/ for the shared fakes.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE ${QOM_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    QOM_TEST_FIXTURES="${QOM_FIXTURES}"
    QOM_EXE_UNIX_PATH="${CMAKE_BINARY_DIR}/run/qom.exe")
  target_link_options(${target} PRIVATE ${QOM_WIN_LINK})
  target_link_libraries(${target} PRIVATE qom_test_support GTest::gtest GTest::gtest_main)
  add_dependencies(${target} qom)
  if(CMAKE_CROSSCOMPILING AND name IN_LIST win_own_desktop_tests)
    add_test(NAME win.${target}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-exec.sh --prefix ${CMAKE_BINARY_DIR}/wineprefix --time-limit ${wine_time_limit}
              --desktop qom-${name} $<TARGET_FILE:${target}>)
  else()
    add_test(NAME win.${target} COMMAND ${target})
  endif()
  set_tests_properties(win.${target} PROPERTIES TIMEOUT ${QOM_WIN_TEST_TIMEOUT})
  # Tests that listen to the null sink must not hear each other.
  if(name MATCHES "waveout")
    set_tests_properties(win.${target} PROPERTIES RESOURCE_LOCK sound)
  endif()
  # Every start of the program brings the prefix's one logon task in line
  # with its check box; the test of that task runs alone.
  if(name MATCHES "start_at_boot")
    set_tests_properties(win.${target} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()

# The moved-folder rule again on a Windows whose language is not Chinese
# (en-US, code page 1252): the program's paths are GBK whatever the locale.
add_test(NAME win.win_moved_folder_test_en_us COMMAND win_moved_folder_test)
set_tests_properties(win.win_moved_folder_test_en_us PROPERTIES TIMEOUT ${QOM_WIN_TEST_TIMEOUT}
                     ENVIRONMENT QOM_WINE_LOCALE=C.UTF-8)

# The window on screens of 125 % and 150 %: each in a Wine prefix of its
# own, since Wine reads a prefix's DPI when its server starts.
add_executable(win_dpi_layout_test ${CMAKE_SOURCE_DIR}/tests/win/dpi/dpi_layout_test.cpp)
target_include_directories(win_dpi_layout_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/win)
target_compile_options(win_dpi_layout_test PRIVATE ${QOM_WARNINGS})
target_compile_definitions(win_dpi_layout_test PRIVATE QOM_EXE_UNIX_PATH="${CMAKE_BINARY_DIR}/run/qom.exe")
target_link_options(win_dpi_layout_test PRIVATE ${QOM_WIN_LINK})
target_link_libraries(win_dpi_layout_test PRIVATE qom_win gtest gtest_main)
add_dependencies(win_dpi_layout_test qom)
foreach(dpi 120 144)
  add_test(NAME win.dpi_layout_test_${dpi}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win/dpi/run_at_dpi.sh --prefix ${CMAKE_BINARY_DIR}/wineprefix-dpi${dpi}
            --dpi ${dpi} --pictures ${CMAKE_BINARY_DIR}/dpi-screenshots $<TARGET_FILE:win_dpi_layout_test>)
  set_tests_properties(win.dpi_layout_test_${dpi} PROPERTIES TIMEOUT 600)
endforeach()

file(GLOB win_benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench_win.cpp)
foreach(bench_source ${win_benches})
  get_filename_component(name ${bench_source} NAME_WE)
  add_executable(${name} ${bench_source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QOM_TEST_FIXTURES="${QOM_FIXTURES}"
    QOM_EXE_UNIX_PATH="${CMAKE_BINARY_DIR}/run/qom.exe")
  target_link_options(${name} PRIVATE ${QOM_WIN_LINK})
  target_link_libraries(${name} PRIVATE qom_test_support)
  # Some run the built program itself.
  add_dependencies(${name} qom)
endforeach()

# A multicast zone's stream from the Winsock sender, received across a veth
# pair between network namespaces the test makes itself (skipped where it
# cannot make them).
add_executable(zone_multicast_sender ${CMAKE_SOURCE_DIR}/tests/win/multicast/zone_multicast_sender.cpp)
target_compile_options(zone_multicast_sender PRIVATE ${QOM_WARNINGS})
target_link_options(zone_multicast_sender PRIVATE ${QOM_WIN_LINK})
target_link_libraries(zone_multicast_sender PRIVATE qom_win)
if(CMAKE_CROSSCOMPILING)
  add_test(NAME win.zone_multicast_test
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win/multicast/zone_multicast_test.sh --prefix ${CMAKE_BINARY_DIR}/wineprefix
            $<TARGET_FILE:zone_multicast_sender>)
  set_tests_properties(win.zone_multicast_test PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()

include(cmake/e2e.cmake)
