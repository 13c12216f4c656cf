# Helpers of the desktop programs' areas (Qt 5 Widgets).

# Qt's code generators for one target: moc for Q_OBJECT classes (a header is
# found beside the .cpp of the same name), rcc for .qrc files, uic for .ui.
# A macro: the generators learn Qt's version from the folder where the target
# is made, which a program's folder may not have found yet.
macro(quorvane_qt_target target)
  find_package(Qt5 REQUIRED COMPONENTS Core)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
endmacro()

# quorvane_add_gui_test(<name> SOURCES <files...> DEPS <targets...> [XVFB] [NETNS] [LABEL <label>])
# A desktop test program: its main (common/desktop/testing) owns the
# QApplication and gives the run a private HOME and runtime folder. Widgets
# run on the offscreen platform (an 800 x 600 screen); XVFB runs the program
# on a private Xvfb of 1920 x 1080 with Mesa's software OpenGL instead, for
# real windows, OpenGL views and screen grabs. NETNS runs it in a private
# network namespace as quorvane_add_test does. LABEL replaces the area label
# "desktop" (the thread-sanitizer run picks tests by label). TIMEOUT (seconds,
# 300 unless given) is for tests that run several programs one after another.
function(quorvane_add_gui_test name)
  cmake_parse_arguments(ARG "XVFB;NETNS" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quorvane_qt_target(${name})
  if(QUORVANE_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  quorvane_test_compile_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quorvane_desktop_testing GTest::gtest GTest::gmock)
  set(emulator)
  if(ARG_NETNS)
    list(APPEND emulator ${PROJECT_SOURCE_DIR}/scripts/netns_run.sh)
  endif()
  if(ARG_XVFB)
    list(APPEND emulator ${PROJECT_SOURCE_DIR}/scripts/xvfb_run.sh)
  endif()
  if(emulator)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  endif()
  set(label desktop)
  if(ARG_LABEL)
    set(label ${ARG_LABEL})
  endif()
  set(environment)
  if(NOT ARG_XVFB)
    set(environment ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  quorvane_test_cost(cost ${ARG_NETNS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} LABELS ${label} ${environment}
    ${cost})
  if(QUORVANE_SANITIZER_TEST_ENVIRONMENT)
    set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sanitizer_environment.cmake)
    set(variables ${QUORVANE_SANITIZER_TEST_ENVIRONMENT})
    if(NOT ARG_XVFB)
      list(APPEND variables QT_QPA_PLATFORM=offscreen)
    elseif(QUORVANE_SANITIZER_X_ENVIRONMENT)
      list(FILTER variables EXCLUDE REGEX "^ASAN_OPTIONS=")
      list(APPEND variables ${QUORVANE_SANITIZER_X_ENVIRONMENT})
    endif()
    file(WRITE ${environment_file}
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${variables}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
  endif()
endfunction()

# A desktop test that starts the real backend (common/desktop/testing/DesktopVek.h).
function(quorvane_gui_test_runs_vek target)
  add_dependencies(${target} Vek stripcam)
  target_link_libraries(${target} PRIVATE quorvane_runtime)
  target_compile_definitions(${target} PRIVATE VEK_EXECUTABLE="$<TARGET_FILE:Vek>"
    QUORVANE_DEFAULT_DATA_DIR="${PROJECT_SOURCE_DIR}/backend/data"
    STRIPCAM_LIBRARY_DIR="$<TARGET_FILE_DIR:stripcam>")
endfunction()
