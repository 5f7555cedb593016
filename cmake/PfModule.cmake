# Helpers shared by every module's CMakeLists.txt.
#
#   pf_add_module(<target> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...]
#                 [EXCLUDE <subfolders>...])
#     A library made of every .cpp below the calling folder, except those below the EXCLUDE
#     subfolders (which build their own target). Headers of the system are included by the
#     module's folder name ("ZVKits/ZVTask/ZVTask.h", "ui/ThemeManager.h"); headers of the
#     platform layer carry the prefix "pf/" ("pf/foundation/Value.h", "pf/ui/View.h"), so an
#     include always says which layer it means.
#
#   pf_add_tests(<label> [DEPS <deps>...])
#     One GoogleTest program from every .cpp below tests/<label>/, its tests registered with
#     CTest under the label <label> (pf_discover_tests), their time-out stretched by
#     PF_TEST_TIME_FACTOR (tests/).

# The platform's include root is a folder of the build holding one link, "pf", to platform/.
set(PF_PLATFORM_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${PF_PLATFORM_INCLUDE_ROOT})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform ${PF_PLATFORM_INCLUDE_ROOT}/pf SYMBOLIC)

function(pf_add_module target)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub ${M_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(${target} ${sources})
  get_filename_component(include_root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  if(include_root STREQUAL "${CMAKE_SOURCE_DIR}/platform")
    set(include_root ${PF_PLATFORM_INCLUDE_ROOT})
  endif()
  target_include_directories(${target} PUBLIC ${include_root})
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

function(pf_add_tests label)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/tests/${label}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${label})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${T_DEPS} pf_testmain GTest::gtest GTest::gmock)
  pf_test_timeout(timeout 120)
  pf_discover_tests(${exe} ${label} ${timeout} 10)
endfunction()

# pf_discover_tests(<program> <label> <seconds a test> <tests a group>): registers the program's
# tests with CTest when ctest runs (and the program is newer than its list): groups of at most
# <tests a group> tests of one suite, each group one CTest test that runs its tests in a child
# process each (tests/support/base/TestMain.cpp), a test stopped after <seconds a test>.
function(pf_discover_tests exe label timeout group)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${exe}")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${exe}>\")\n"
    "  if(NOT EXISTS \"${base}_tests.cmake\" OR NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${exe}>\")\n"
    "    execute_process(COMMAND \"$<TARGET_FILE:${exe}>\" \"--pf_list=${base}_tests.cmake\" --pf_group=${group}\n"
    "                            --pf_label=${label} --pf_timeout=${timeout} \"--pf_workdir=${CMAKE_BINARY_DIR}\"\n"
    "                    WORKING_DIRECTORY \"${CMAKE_BINARY_DIR}\" TIMEOUT ${discovery_timeout} RESULT_VARIABLE listed)\n"
    "    if(NOT listed EQUAL 0)\n"
    "      file(REMOVE \"${base}_tests.cmake\")\n"
    "    endif()\n"
    "  endif()\n"
    "endif()\n"
    "if(EXISTS \"${base}_tests.cmake\")\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${exe}_NOT_LISTED ${exe}_NOT_LISTED)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# <var> = <seconds> times PF_TEST_TIME_FACTOR; also sets discovery_timeout, the time a test
# program has to list its tests.
function(pf_test_timeout var seconds)
  set(factor 1)
  if(PF_TEST_TIME_FACTOR)
    set(factor ${PF_TEST_TIME_FACTOR})
  endif()
  math(EXPR scaled "${seconds} * ${factor}")
  math(EXPR discovery "10 * ${factor}")
  set(${var} ${scaled} PARENT_SCOPE)
  set(discovery_timeout ${discovery} PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------------------------
# Build speed and closed libraries, applied once to every target of the tree (pf_tune_targets(),
# called at the end of the top CMakeLists.txt), so that new targets get it without a line of
# their own.
#
#   - Shared libraries link with -Wl,--no-undefined: one that uses a library it does not declare
#     fails to link (except in the clang sanitizer and fuzz builds, whose runtimes only programs
#     link).
#   - Targets of four sources or more compile as unity (jumbo) units of a few sources each: the
#     headers are read and their inline functions and templates compiled once a unit instead of
#     once a source. A source whose file-local names clash with another's is kept out with
#     SKIP_UNITY_BUILD_INCLUSION in its module's CMakeLists.txt. CI compiles units of 16
#     (-DPF_UNITY_BATCH_SIZE=16), developers 8: a module's file-local names stay distinct so that
#     either grouping compiles.
option(PF_UNITY "Compile each target's sources in unity units" ON)
set(PF_UNITY_BATCH_SIZE 8 CACHE STRING "Sources a unity unit holds")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${PF_UNITY_BATCH_SIZE})

function(_pf_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _pf_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(pf_tune_targets)
  _pf_collect_targets(${CMAKE_SOURCE_DIR} targets)
  # A symbol a library leaves undefined is a link error, not a failure when a program that lacks
  # the library defining it loads it.
  set(closed_libraries ON)
  if(PF_FUZZ OR (PF_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    set(closed_libraries OFF)
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(closed_libraries AND type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH sources count)
    # A module may set UNITY_BUILD OFF, or its own UNITY_BUILD_BATCH_SIZE, on a target.
    get_target_property(unity ${target} UNITY_BUILD)
    if(PF_UNITY AND unity STREQUAL "unity-NOTFOUND" AND count GREATER_EQUAL 4)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
      # GCC takes a source included into a unity unit for a header, and warns that a class of
      # ours (an Impl) holds a type of the source's anonymous namespace; inside a .cpp that is
      # the point of the anonymous namespace.
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
endfunction()

# pf_compile_alone(<sources>...): these sources of the calling folder's targets stay out of the
# unity units, each compiled on its own.
function(pf_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
