# Windows build: qom.exe and the Windows tests, cross-built with MinGW-w64
# and run under Wine (scripts/wine-exec.sh is the emulator ctest uses).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-exec.sh;--prefix;${CMAKE_BINARY_DIR}/wineprefix)

# Everything statically linked, so qom.exe starts on a clean Windows.
set(QOM_WIN_LINK -static -static-libgcc -static-libstdc++)
set(QOM_WIN_LIBS uxtheme comctl32 comdlg32 ole32 oleaut32 uuid winmm msacm32 shell32 shlwapi advapi32 user32 gdi32 kernel32)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

add_library(qom_core STATIC ${QOM_CORE_SOURCES})
target_include_directories(qom_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qom_core PUBLIC ${QOM_GBK_FLAGS} PRIVATE ${QOM_WARNINGS})

add_library(qom_win STATIC ${QOM_WIN_SOURCES})
target_compile_options(qom_win PRIVATE ${QOM_WARNINGS})
target_link_libraries(qom_win PUBLIC qom_core ${QOM_WIN_LIBS})

add_executable(qom WIN32 ${CMAKE_SOURCE_DIR}/src/app/winmain_win.cpp ${CMAKE_SOURCE_DIR}/src/app/qom.rc)
target_compile_options(qom PRIVATE ${QOM_WARNINGS})
target_link_options(qom PRIVATE ${QOM_WIN_LINK} -municode)
target_link_libraries(qom PRIVATE qom_win)
# The program runs from its own folder: qom.exe sits alone in run/.
set_target_properties(qom PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/run)

# GoogleTest, built from Debian's sources with this toolchain.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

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
  target_link_libraries(${target} PRIVATE qom_win gtest gtest_main)
  add_dependencies(${target} qom)
  add_test(NAME win.${target} COMMAND ${target})
  set_tests_properties(win.${target} PROPERTIES TIMEOUT 600)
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

file(GLOB win_benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench_win.cpp)
foreach(bench_source ${win_benches})
  get_filename_component(name ${bench_source} NAME_WE)
  add_executable(${name} ${bench_source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QOM_TEST_FIXTURES="${QOM_FIXTURES}")
  target_link_options(${name} PRIVATE ${QOM_WIN_LINK})
  target_link_libraries(${name} PRIVATE qom_win)
endforeach()

include(cmake/e2e.cmake)
