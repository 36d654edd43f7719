# End-to-end scenarios: the shipped qom.exe as a separate process, driven
# from outside as a user drives it, each scenario program on a display, a
# Wine desktop and a sound card of its own (tests/e2e/run_scenario.sh).
# 32-bit only: the driver reads the program's list and tab controls across
# processes, which needs the program's bitness. The displays, desktops and
# sound cards are Xvfb, Wine and PulseAudio: cross builds only.
if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  return()
endif()

file(GLOB e2e_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/support/*.cpp)
add_library(qom_e2e_support STATIC ${e2e_support_sources})
target_include_directories(qom_e2e_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_SOURCE_DIR}/tests/win)
target_compile_options(qom_e2e_support PUBLIC ${QOM_WARNINGS})
target_compile_definitions(qom_e2e_support PUBLIC
  QOM_EXE_UNIX_PATH="${CMAKE_BINARY_DIR}/run/qom.exe"
  QOM_E2E_SCREENSHOTS="${CMAKE_BINARY_DIR}/e2e-screenshots")
target_link_libraries(qom_e2e_support PUBLIC qom_win GTest::gtest)

# The scenarios wait for real minute boundaries, so they run side by side,
# and beside the Windows tests: each has a display, a Wine desktop and a
# sound card of its own. What they do share is the machine's one logon task,
# which every start of the program updates: they wait for the Windows test
# of that task, and the start-at-boot scenario runs last, alone.
get_property(e2e_windows_tests DIRECTORY PROPERTY TESTS)
set(e2e_logon_task_tests ${e2e_windows_tests})
list(FILTER e2e_logon_task_tests INCLUDE REGEX "start_at_boot")
set(e2e_last e2e.start_at_boot_test)

# Scenarios that take the sound card out run on a sound server of their own,
# where the program's stream has no other card to move to.
set(e2e_own_sound_server_scenarios lost_sound_card_test)

file(GLOB e2e_scenarios CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.cpp)
set(e2e_all_scenarios)
foreach(scenario_source ${e2e_scenarios})
  get_filename_component(name ${scenario_source} NAME_WE)
  set(target e2e_${name})
  add_executable(${target} ${scenario_source})
  target_link_options(${target} PRIVATE ${QOM_WIN_LINK})
  target_link_libraries(${target} PRIVATE qom_e2e_support)
  add_dependencies(${target} qom)
  set(sound_server_option)
  if(name IN_LIST e2e_own_sound_server_scenarios)
    set(sound_server_option --own-sound-server)
  endif()
  add_test(NAME e2e.${name}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run_scenario.sh --prefix ${CMAKE_BINARY_DIR}/wineprefix
            ${sound_server_option} $<TARGET_FILE:${target}>)
  set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 600 LABELS e2e)
  if(NOT "e2e.${name}" STREQUAL "${e2e_last}")
    list(APPEND e2e_all_scenarios e2e.${name})
    if(e2e_logon_task_tests)
      set_tests_properties(e2e.${name} PROPERTIES DEPENDS "${e2e_logon_task_tests}")
    endif()
  endif()
endforeach()
if(TEST ${e2e_last})
  set_tests_properties(${e2e_last} PROPERTIES DEPENDS "${e2e_windows_tests};${e2e_all_scenarios}")
endif()
