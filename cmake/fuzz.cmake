# libFuzzer targets for every parser of outside data. Each is run by ctest
# for a bounded time; a crash, leak or undefined behaviour fails the test.
# The parsers and what they use, named one by one: clang cannot compile the
# GBK literals of the other core files, and none of those is needed here.
set(QOM_SANITIZE -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined)
set(QOM_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs under ctest")

set(fuzz_core_sources
  src/program/start_at_boot.cpp
  src/program/startup_task_xml.cpp
  src/common/civil_date.cpp
  src/common/file_set_commit.cpp
  src/common/gbk_unicode_iconv.cpp
  src/common/ini.cpp
  src/common/ini_file.cpp
  src/common/ini_key_index.cpp
  src/common/ini_text.cpp
  src/common/ini_value.cpp
  src/common/text.cpp
  src/audio/byte_source.cpp
  src/audio/mp3_reader.cpp
  src/program/log_file_names.cpp
  src/tasks/calendar_entry.cpp
  src/tasks/calendar_file.cpp
  src/tasks/calendar_index.cpp
  src/tasks/music_path.cpp
  src/tasks/task_days.cpp
  src/tasks/task_file.cpp
  src/tasks/task_table.cpp
  src/tasks/task_csv.cpp
  src/tasks/time_text.cpp
  src/tasks/calendar_import.cpp
  src/tasks/calendar_lines.cpp
  src/tasks/ics_reader.cpp
  src/tasks/ics_writer.cpp
  src/common/ntp_time.cpp
  src/timesync/sntp_packet.cpp
  src/timesync/server_list.cpp
  src/tasks/task_zones.cpp
  src/tasks/zone_file.cpp)
list(TRANSFORM fuzz_core_sources PREPEND ${CMAKE_SOURCE_DIR}/)

find_package(Threads REQUIRED)
add_library(qom_fuzz_core STATIC ${fuzz_core_sources})
target_include_directories(qom_fuzz_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qom_fuzz_core PUBLIC ${QOM_SANITIZE} -fsanitize=fuzzer-no-link)
target_link_libraries(qom_fuzz_core PUBLIC Threads::Threads)

file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(fuzz_source ${fuzzers})
  get_filename_component(name ${fuzz_source} NAME_WE)
  add_executable(${name} ${fuzz_source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE ${QOM_SANITIZE} -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE qom_fuzz_core)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(dirs ${corpus})
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
    list(APPEND dirs ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
  endif()
  add_test(NAME fuzz.${name}
           COMMAND ${name} -max_total_time=${QOM_FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=1 ${dirs})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
endforeach()
