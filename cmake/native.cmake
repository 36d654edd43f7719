# Native build: the portable core, its unit tests (under AddressSanitizer and
# UndefinedBehaviorSanitizer) and the benchmarks.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(benchmark QUIET)

set(QOM_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

add_library(qom_core STATIC ${QOM_CORE_SOURCES})
target_include_directories(qom_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qom_core PUBLIC ${QOM_GBK_FLAGS} PRIVATE ${QOM_WARNINGS})
target_link_libraries(qom_core PUBLIC Threads::Threads)

# The sanitized copy the tests link; benchmarks use the plain one.
add_library(qom_core_checked STATIC ${QOM_CORE_SOURCES})
target_include_directories(qom_core_checked PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qom_core_checked PUBLIC ${QOM_GBK_FLAGS} ${QOM_SANITIZE} PRIVATE ${QOM_WARNINGS})
target_link_options(qom_core_checked PUBLIC ${QOM_SANITIZE})
target_link_libraries(qom_core_checked PUBLIC Threads::Threads)

# Test-only code shared by tests and benchmarks, included from the tests/ root
# ("audio/capture_output.h", "common/posix_file_system.h", ...).
add_library(qom_test_support_checked STATIC ${QOM_NATIVE_TEST_SUPPORT_SOURCES})
target_include_directories(qom_test_support_checked PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(qom_test_support_checked PRIVATE ${QOM_WARNINGS})
target_link_libraries(qom_test_support_checked PUBLIC qom_core_checked)
add_library(qom_test_support STATIC ${QOM_NATIVE_TEST_SUPPORT_SOURCES})
target_include_directories(qom_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(qom_test_support PRIVATE ${QOM_WARNINGS})
target_link_libraries(qom_test_support PUBLIC qom_core)

foreach(area ${QOM_TEST_AREAS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*_test.cpp)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(target ${area}_${name})
    add_executable(${target} ${test_source})
    # tests/ is the root of the shared fakes: "support/fake_player.h".
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(${target} PRIVATE ${QOM_WARNINGS})
    target_compile_definitions(${target} PRIVATE QOM_TEST_FIXTURES="${QOM_FIXTURES}")
    target_link_libraries(${target} PRIVATE qom_test_support_checked GTest::gtest GTest::gtest_main)
    add_test(NAME native.${target} COMMAND ${target})
  endforeach()
endforeach()

if(benchmark_FOUND)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(bench_source ${benches})
    get_filename_component(name ${bench_source} NAME_WE)
    add_executable(${name} ${bench_source})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE QOM_TEST_FIXTURES="${QOM_FIXTURES}")
    target_link_libraries(${name} PRIVATE qom_test_support benchmark::benchmark_main)
  endforeach()
endif()

# The layer rules of src/ (which folder may include which), and the check
# itself against small trees that break each rule once.
add_test(NAME native.layers COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh ${CMAKE_SOURCE_DIR}/src)
add_test(NAME native.layers_check_rules COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/check_layers_test.sh)

# The harness's own scripts, with stand-ins for what they drive.
add_test(NAME native.wine_exec
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/wine_exec_test.sh ${CMAKE_SOURCE_DIR}/scripts/wine-exec.sh)
set_tests_properties(native.wine_exec PROPERTIES TIMEOUT 120)
add_test(NAME native.wine_prefix
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/wine_prefix_test.sh ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh)
set_tests_properties(native.wine_prefix PROPERTIES TIMEOUT 120)
