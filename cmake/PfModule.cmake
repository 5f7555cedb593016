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
#     One GoogleTest program from every .cpp below tests/<label>/, each test registered with
#     CTest under the label <label>, its time-out stretched by PF_TEST_TIME_FACTOR (tests/).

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
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS ${label} TIMEOUT ${timeout})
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
