# make dist: what a user copies to the school's PC. The release qom.exe
# stripped of its symbols (build/dist/qom.exe, still one file that needs
# only Windows' own DLLs), and a zip of it with the instructions and the
# task table's template in GBK (build/dist/qom-1.0.01.zip). Its check is a test of this tree.
set(QOM_VERSION_TEXT 1.0.01)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(dist_exe ${CMAKE_BINARY_DIR}/qom.exe)
set(dist_zip ${CMAKE_BINARY_DIR}/qom-${QOM_VERSION_TEXT}.zip)
set(dist_usage ${CMAKE_SOURCE_DIR}/dist/usage_zh.txt)
set(dist_template ${CMAKE_SOURCE_DIR}/dist/task_table_template.csv)
add_custom_command(OUTPUT ${dist_exe}
  COMMAND ${CMAKE_STRIP} --strip-all -o ${dist_exe} $<TARGET_FILE:qom>
  DEPENDS qom
  COMMENT "Stripping qom.exe"
  VERBATIM)
add_custom_command(OUTPUT ${dist_zip}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make_dist_zip.py ${dist_zip} ${dist_exe} ${dist_usage} ${dist_template}
  DEPENDS ${dist_exe} ${dist_usage} ${dist_template} ${CMAKE_SOURCE_DIR}/scripts/make_dist_zip.py
  COMMENT "Packing ${dist_zip}"
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${dist_exe} ${dist_zip})

add_test(NAME dist.release_files
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dist/check_dist.py
          --objdump ${CMAKE_OBJDUMP} --version ${QOM_VERSION_TEXT}
          --icon-header ${CMAKE_SOURCE_DIR}/src/app/app_resources_win.h
          ${dist_exe} ${dist_zip})
