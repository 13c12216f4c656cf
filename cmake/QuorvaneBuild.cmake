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

# clang warns at typeid of a dereferenced smart pointer, which the tree uses
# on purpose to name the dynamic type.
set(QUORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:Clang>:-Wno-potentially-evaluated-expression>)
# The test command's build stops at a new warning in our own code; the flag
# rides on QUORVANE_WARNINGS, so third-party code (system headers) is not held to it.
option(QUORVANE_WERROR "Treat warnings in our own targets as errors" OFF)
if(QUORVANE_WERROR)
  list(APPEND QUORVANE_WARNINGS -Werror)
endif()

# Sanitizer builds (scripts/sanitize.sh): "address" is AddressSanitizer with
# UndefinedBehaviorSanitizer, where undefined behaviour stops the program;
# "thread" is ThreadSanitizer. The tests then run with the options and the
# suppression files of cmake/sanitizers/, which only cover third-party code.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE QUORVANE_SANITIZE PROPERTY STRINGS "" address thread)
set(QUORVANE_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR}/sanitizers)
set(QUORVANE_SANITIZER_TEST_ENVIRONMENT)
if(QUORVANE_SANITIZE STREQUAL "address")
  # A check that cannot recover cannot be suppressed either: null-reference
  # checks stay recoverable so ubsan.supp can name the one in a third-party
  # header, and halt_on_error stops the program on every other report.
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=null
    -fno-omit-frame-pointer)
  # clang names the inlined frame of that report by its bare name, which
  # ubsan.supp cannot tell from our own code's: clang leaves the check out of
  # that one third-party function where it compiles it.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-ignorelist=${QUORVANE_SANITIZER_DIR}/ubsan_ignorelist.txt)
  endif()
  # Eigen stops trusting malloc's alignment under AddressSanitizer, while the
  # point-cloud library, built without it, hands out vectors from plain malloc:
  # a vector it sized and ours freed would go through the wrong free.
  add_compile_definitions(EIGEN_MALLOC_ALREADY_ALIGNED=1)
  set(QUORVANE_SANITIZER_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${QUORVANE_SANITIZER_DIR}/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${QUORVANE_SANITIZER_DIR}/ubsan.supp")
  # Mesa unloads its software driver when the X display closes, and the blocks
  # the driver still holds then read as leaks from an unknown module that no
  # suppression can name. Tests on the X server keep the driver loaded to the
  # end (the preload puts it ahead of the sanitizer runtime, hence the order
  # check off).
  find_file(QUORVANE_MESA_SOFTWARE_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
  if(QUORVANE_MESA_SOFTWARE_DRIVER)
    set(QUORVANE_SANITIZER_X_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:verify_asan_link_order=0"
      "LD_PRELOAD=${QUORVANE_MESA_SOFTWARE_DRIVER}")
  endif()
elseif(QUORVANE_SANITIZE STREQUAL "thread")
  set(sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
  # GCC warns at every fence inside the header-only frame queues that it
  # cannot model them; tsan.supp names those reports and says why.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  # The libraries not built with the sanitizer (oneTBB, ZeroMQ, CAF) free and
  # copy their own blocks across their threads: the interceptors watch only
  # calls from our instrumented code.
  set(QUORVANE_SANITIZER_TEST_ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${QUORVANE_SANITIZER_DIR}/tsan.supp:second_deadlock_stack=1:ignore_noninstrumented_modules=1")
elseif(NOT QUORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUORVANE_SANITIZE is \"${QUORVANE_SANITIZE}\": use \"\", address or thread")
endif()
if(QUORVANE_SANITIZE)
  add_compile_options(${sanitizer_flags})
  add_link_options(${sanitizer_flags})
  # The thread build runs about ten times slower: the few deadlines that
  # guard against a hung device or a stop that never ends grow with it.
  if(QUORVANE_SANITIZE STREQUAL "thread")
    add_compile_definitions(QUORVANE_DEADLINE_SCALE=10)
  else()
    add_compile_definitions(QUORVANE_DEADLINE_SCALE=3)
  endif()
endif()

# Shared libraries link with --no-undefined, except in a clang sanitizer
# build: clang links a sanitizer's runtime into programs only, and a library
# takes the runtime's symbols from the program that loads it.
set(QUORVANE_SHARED_NO_UNDEFINED -Wl,--no-undefined)
if(QUORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(QUORVANE_SHARED_NO_UNDEFINED)
endif()

include(QuorvaneDesktop)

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
    if(QUORVANE_UNITY_LIBRARIES)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      foreach(src IN LISTS sources)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${src})
        if(relative IN_LIST QUORVANE_UNITY_ALONE)
          set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
    target_compile_options(${target} PRIVATE ${QUORVANE_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVANE_TEST_SOURCES_${target} ${tests})
  if(tests)
    quorvane_add_test(${target}_tests SOURCES ${tests} DEPS ${target} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# A run without earlier timings (a fresh clone) starts the tests in a private
# network first: many of them run a backend for tens of seconds, and one
# started last keeps the run going on one core after the others are done.
# ctest's own timings take over from the second run on.
function(quorvane_test_cost result netns)
  if(netns)
    set(${result} COST 10 PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

# quorvane_add_test(<name> SOURCES <files...> DEPS <targets...> [NETNS])
# NETNS runs every test case in a private network namespace (loopback only,
# multicast routed to lo), so socket tests never leave the machine and
# parallel runs do not see each other.
function(quorvane_add_test name)
  cmake_parse_arguments(ARG "NETNS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(QUORVANE_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  quorvane_test_compile_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_NETNS)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/netns_run.sh)
  endif()
  # Each test carries its area's folder name as label (ctest -L transport),
  # or the label an area with sub-folders sets for all of them.
  if(QUORVANE_TEST_LABEL)
    set(area ${QUORVANE_TEST_LABEL})
  else()
    get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  quorvane_test_cost(cost ${ARG_NETNS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${area} ${cost})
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
  # The packaged library is GCC's. For a static inside one of its inline
  # functions (the option tables of make_config_option) GCC fills the function
  # pointers at load time and only the rest on first use, clang all on first
  # use. A clang-built program exports its copy and the library binds to it,
  # so whichever runs first leaves the other's fields empty (a call through a
  # null pointer while parsing the command line). Not exporting the program's
  # copies lets each side keep its own.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set_property(TARGET CAF::core APPEND PROPERTY INTERFACE_LINK_OPTIONS
      "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/caf/ClangLocalStatics.map>")
  endif()
endfunction()

# Build cost. A cold build spends most of its time in the optimiser and the
# debug information, and in the same standard, JSON, logging and test
# headers parsed again in every file:
# - RelWithDebInfo writes line tables and function names only (-g1), so a
#   crash's backtrace still names function, file and line; a quarter less
#   compile time than -g. QUORVANE_DEBUG_LEVEL=2 brings variables and types
#   back for a debugging session.
# - The backend's libraries, the backend's tests, the camera library and the
#   camera library's tests each share one precompiled header (ccache keeps
#   caching them with CCACHE_SLOPPINESS from scripts/common.sh).
# - Test files compile at -O0 (-O1 with GCC) and, in the build with libFuzzer's coverage,
#   without it: no fuzz target links them, and the optimiser and the
#   coverage's edges were over half of a test file's compile time. The
#   libraries they test keep -O2 and the coverage.
# - A target's files compile eight at a time (unity build), so the standard,
#   framework and area headers are parsed, and their templates instantiated,
#   once per eight files (batched libraries took a cold build from 5,203 to
#   4,284 CPU seconds). File-local names must therefore
#   differ between the files of one target; constants test files share live
#   in the area's test support header. A library file whose file-local names
#   clash with another's compiles alone: cmake/QuorvaneUnityAlone.cmake.
set(QUORVANE_DEBUG_LEVEL 1 CACHE STRING "Debug information level of RelWithDebInfo builds (-g<level>)")
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g${QUORVANE_DEBUG_LEVEL}>)
# Every test program's own files (quorvane_add_test, quorvane_add_gui_test).
# GCC stays at -O1: at -O0 it rejects the SSE intrinsics' inline forms that a
# precompiled header built with them brings along.
function(quorvane_test_compile_options target)
  target_compile_options(${target} PRIVATE ${QUORVANE_WARNINGS}
    $<$<AND:$<CONFIG:RelWithDebInfo>,$<CXX_COMPILER_ID:Clang>>:-O0>
    $<$<AND:$<CONFIG:RelWithDebInfo>,$<NOT:$<CXX_COMPILER_ID:Clang>>>:-O1>)
  if(QUORVANE_LIBFUZZER AND NOT QUORVANE_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()
# Pixel loops that no fuzz target reaches go without libFuzzer's coverage: its
# hooks on every pixel's comparisons made the tests that render or scan whole
# images several times slower. The deep fuzz build keeps them.
function(quorvane_without_fuzz_coverage)
  if(QUORVANE_LIBFUZZER AND NOT QUORVANE_FUZZ)
    set_source_files_properties(${ARGN} PROPERTIES
      COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
option(QUORVANE_PRECOMPILED_HEADERS "Share precompiled headers between the targets of the tree" ON)
option(QUORVANE_UNITY_TESTS "Compile a test target's files sixteen at a time (unity build)" ON)
option(QUORVANE_UNITY_LIBRARIES "Compile a library's files eight at a time (unity build)" ON)
include(QuorvaneUnityAlone)

set(QUORVANE_PCH_STANDARD <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <functional>
  <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread> <tuple> <unordered_map> <utility> <vector>)
set(QUORVANE_PCH_BACKEND ${QUORVANE_PCH_STANDARD} <json/value.h> <spdlog/spdlog.h>)

# True when target links wanted, directly or through what it links.
function(quorvane_links_to target wanted result)
  set(queue ${target})
  set(seen)
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL wanted)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(quorvane_collect_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quorvane_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Runs once every area is added: the first target of a group compiles the
# group's header, the others reuse it. Members of a group share their
# position-independence flag (-fPIC libraries, -fPIE tests) and the include
# paths and definitions that the header's contents depend on.
function(quorvane_share_precompiled_headers)
  if(NOT QUORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  quorvane_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    get_target_property(links ${target} LINK_LIBRARIES)
    set(test FALSE)
    if(type STREQUAL "EXECUTABLE" AND "GTest::gtest" IN_LIST links)
      set(test TRUE)
    endif()
    set(group)
    if(dir MATCHES "^backend/src/")
      quorvane_links_to(${target} quorvane_runtime backend)
      if(backend AND test)
        set(group backend_tests)
        set(headers ${QUORVANE_PCH_BACKEND} <gtest/gtest.h> <gmock/gmock.h>)
      elseif(backend AND type STREQUAL "STATIC_LIBRARY")
        # The libraries below core (transport, parameter: what the desktop
        # programs link) compile their own: reusing core's header would make
        # a desktop program's build wait for core.
        quorvane_links_to(${target} quorvane_core actors)
        if(actors)
          set(group backend_libraries)
        else()
          set(group backend_base_libraries)
        endif()
        set(headers ${QUORVANE_PCH_BACKEND})
      endif()
    elseif(dir MATCHES "^stripcam(/|$)")
      if(test)
        set(group stripcam_tests)
        set(headers ${QUORVANE_PCH_STANDARD} <gtest/gtest.h>)
      elseif(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
        set(group stripcam_libraries)
        set(headers ${QUORVANE_PCH_STANDARD})
      endif()
    endif()
    if(NOT group)
      continue()
    endif()
    if(DEFINED owner_${group})
      target_precompile_headers(${target} REUSE_FROM ${owner_${group}})
    else()
      set(owner_${group} ${target})
      # C++ headers only; a ">" inside the expression is written $<ANGLE-R>.
      list(TRANSFORM headers REPLACE ">$" "$<ANGLE-R>")
      list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
      list(TRANSFORM headers APPEND ">")
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quorvane_share_precompiled_headers)

# A shared library or module of a build with libFuzzer's coverage links the
# hooks' hidden do-nothing forms (cmake/coverage/), itself uninstrumented:
# such a library links with --no-undefined and may be loaded by a program
# without any sanitizer runtime (the JVM of the SDK's Java tests).
function(quorvane_link_coverage_stubs)
  quorvane_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      if(NOT TARGET quorvane_coverage_stubs)
        add_library(quorvane_coverage_stubs OBJECT ${PROJECT_SOURCE_DIR}/cmake/coverage/SanitizerCoverageStubs.c)
        target_compile_options(quorvane_coverage_stubs PRIVATE -fno-sanitize=fuzzer-no-link)
      endif()
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:quorvane_coverage_stubs>)
    endif()
  endforeach()
endfunction()
