# Shared build settings and the helpers every area uses.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# Measurements must come out the same on x86 and ARM: no contraction into FMA,
# and never -ffast-math.
add_compile_options(-ffp-contract=off)

set(QUORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Sanitizer builds (scripts/sanitize.sh): "address" is AddressSanitizer with
# UndefinedBehaviorSanitizer, where undefined behaviour stops the program;
# "thread" is ThreadSanitizer. The tests then run with the options and the
# suppression files of cmake/sanitizers/, which only cover third-party code.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE QUORVANE_SANITIZE PROPERTY STRINGS "" address thread)
set(QUORVANE_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR}/sanitizers)
set(QUORVANE_SANITIZER_TEST_ENVIRONMENT)
if(QUORVANE_SANITIZE STREQUAL "address")
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(QUORVANE_SANITIZER_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${QUORVANE_SANITIZER_DIR}/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1")
elseif(QUORVANE_SANITIZE STREQUAL "thread")
  set(sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
  set(QUORVANE_SANITIZER_TEST_ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${QUORVANE_SANITIZER_DIR}/tsan.supp:second_deadlock_stack=1")
elseif(NOT QUORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUORVANE_SANITIZE is \"${QUORVANE_SANITIZE}\": use \"\", address or thread")
endif()
if(QUORVANE_SANITIZE)
  add_compile_options(${sanitizer_flags})
  add_link_options(${sanitizer_flags})
endif()

# quorvane_area(<target> [SHARED] [DEPS <targets...>] [EXCLUDE <files...>])
# One library per folder: the folder's .cpp files (not *_test.cpp) form the
# library, the folder's *_test.cpp files form <target>_tests.
function(quorvane_area target)
  cmake_parse_arguments(ARG "SHARED;INTERFACE" "" "DEPS;PRIVATE_DEPS;EXCLUDE;SUBDIRS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(sources)
  set(tests)
  foreach(dir IN LISTS dirs)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    foreach(src IN LISTS dir_sources)
      get_filename_component(name ${src} NAME)
      if(name IN_LIST ARG_EXCLUDE)
        continue()
      endif()
      if(name MATCHES "_test\\.cpp$")
        list(APPEND tests ${src})
      else()
        list(APPEND sources ${src})
      endif()
    endforeach()
  endforeach()
  if(NOT sources)
    # Headers only (or an area still being started): nothing to compile.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  else()
    if(ARG_SHARED)
      add_library(${target} SHARED ${sources})
    else()
      add_library(${target} STATIC ${sources})
    endif()
    target_compile_options(${target} PRIVATE ${QUORVANE_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVANE_TEST_SOURCES_${target} ${tests})
  if(tests)
    quorvane_add_test(${target}_tests SOURCES ${tests} DEPS ${target} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# quorvane_add_test(<name> SOURCES <files...> DEPS <targets...> [NETNS])
# NETNS runs every test case in a private network namespace (loopback only,
# multicast routed to lo), so socket tests never leave the machine and
# parallel runs do not see each other.
function(quorvane_add_test name)
  cmake_parse_arguments(ARG "NETNS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUORVANE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_NETNS)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/netns_run.sh)
  endif()
  # Each test carries its area's folder name as label (ctest -L transport).
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${area})
  if(QUORVANE_SANITIZER_TEST_ENVIRONMENT)
    # gtest_discover_tests flattens lists in PROPERTIES, so the environment
    # (several variables) is set from a ctest file read after the discovered
    # tests, over the list of names they leave in ${name}_TESTS.
    set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sanitizer_environment.cmake)
    file(WRITE ${environment_file}
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${QUORVANE_SANITIZER_TEST_ENVIRONMENT}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
  endif()
endfunction()

# CAF 0.17 ships no CMake package: wrap the installed library in a target.
function(quorvane_find_caf)
  if(TARGET CAF::core)
    return()
  endif()
  find_library(CAF_CORE_LIBRARY caf_core REQUIRED)
  find_path(CAF_INCLUDE_DIR caf/all.hpp REQUIRED)
  add_library(CAF::core UNKNOWN IMPORTED GLOBAL)
  set_target_properties(CAF::core PROPERTIES
    IMPORTED_LOCATION ${CAF_CORE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${CAF_INCLUDE_DIR})
endfunction()
