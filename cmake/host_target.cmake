# The host build: the product over the simulated desktop, with its tests.
file(GLOB VELMORA_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/host/*.cpp)
add_library(velmora_sim STATIC ${VELMORA_SIM_SOURCES})
target_include_directories(velmora_sim PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velmora_sim PUBLIC Threads::Threads)
target_link_libraries(velmora PUBLIC velmora_sim)

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB VELMORA_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(velmora_test_support STATIC ${VELMORA_SUPPORT_SOURCES})
target_link_libraries(velmora_test_support PUBLIC velmora GTest::gtest)
target_include_directories(velmora_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)

# The prediction benchmark: the switch loop replayed against the system's
# Alt+Tab. Built in every host preset, not only with the benchmarks, because
# its own tests (tests/predict/) run under the sanitizers with the rest.
file(GLOB VELMORA_PREDICT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/predict/*.cpp)
list(REMOVE_ITEM VELMORA_PREDICT_SOURCES ${CMAKE_SOURCE_DIR}/bench/predict/main.cpp)
add_library(velmora_predict_core STATIC ${VELMORA_PREDICT_SOURCES})
target_link_libraries(velmora_predict_core PUBLIC velmora_test_support)
add_executable(velmora_predict ${CMAKE_SOURCE_DIR}/bench/predict/main.cpp)
target_link_libraries(velmora_predict PRIVATE velmora_predict_core)

# One test program per subsystem folder under tests/.
foreach(area platform base app windows order hook engine reliability predict)
  file(GLOB area_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*.cpp)
  if(area_sources)
    add_executable(${area}_tests ${area_sources})
    target_link_libraries(${area}_tests PRIVATE velmora_test_support GTest::gtest_main)
    # Tests read their sizes (VELMORA_STRESS_ROUNDS, VELMORA_RANDOM_STEPS, ...)
    # from the environment that ctest runs them in.
    gtest_discover_tests(${area}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endforeach()
# The dispatch and walkthrough tests once more with Wine's answers, every
# foreground request granted: the first request wins and no key tap of ours
# reaches the hook, as the end-to-end runs under Wine have it (the desktop
# otherwise judges requests by Windows' own rules).
gtest_discover_tests(engine_tests TEST_PREFIX "wine." TEST_FILTER
  "*SwitchDispatchTest.*:*OneListedWindowTest.*:*TwoWindowsDispatchTest.*:*NoCountedPressTest.*:*DesktopOriginTest.*:*DesktopDoublePressTest.*:*FirstCandidateTest.*:*DemoWalkthroughTest.*"
  PROPERTIES ENVIRONMENT VELMORA_FOREGROUND_RULES=wine DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 60)
target_link_libraries(predict_tests PRIVATE velmora_predict_core)
# How many random steps the test command takes when VELMORA_RANDOM_STEPS is
# not set. The plain build takes a million, enough to meet the rarer
# sequences of presses; the sanitizer presets, several times slower, fewer.
set(VELMORA_RANDOM_STEPS_DEFAULT 1000000 CACHE STRING
  "Random scenario steps of a test run when VELMORA_RANDOM_STEPS is not set")
target_compile_definitions(reliability_tests PRIVATE
  VELMORA_RANDOM_STEPS_DEFAULT=${VELMORA_RANDOM_STEPS_DEFAULT})
target_compile_definitions(predict_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# The contract cases judged on the simulated desktop; world_win32.cpp and
# contract_main.cpp are the Windows side's.
file(GLOB contract_cases CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/contract/cases_*.cpp)
add_executable(contract_tests ${contract_cases}
  ${CMAKE_SOURCE_DIR}/tests/contract/contract.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/world_sim.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_test.cpp)
target_include_directories(contract_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(contract_tests PRIVATE velmora_sim GTest::gtest_main)
gtest_discover_tests(contract_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# The compiled resources of VelmoraDemo.exe, checked on the host.
include(${CMAKE_SOURCE_DIR}/cmake/resources_check.cmake)

if(VELMORA_BUILD_BENCHMARKS)
  find_package(benchmark QUIET)
  file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/host/*.cpp)
  if(benchmark_FOUND AND bench_sources)
    add_executable(velmora_host_bench ${bench_sources})
    target_link_libraries(velmora_host_bench PRIVATE velmora_test_support benchmark::benchmark)
  endif()
endif()

# Time limits. Every test is stopped at the test preset's limit (minutes: a
# hang is named soon), except the random scenarios' shards and the
# switch-signals stress test, whose run time grows with their steps and
# rounds: ctest gives them VELMORA_LONG_TEST_LIMIT seconds, and its
# environment's VELMORA_LONG_TEST_LIMIT more for a longer proof.
set(VELMORA_LONG_TEST_LIMIT 1800 CACHE STRING
  "Seconds ctest lets each random-scenario shard and stress test run")
set(VELMORA_LONG_TEST_PATTERN "RandomScenario|SwitchSignalsStress")
configure_file(${CMAKE_SOURCE_DIR}/cmake/long_test_limits.cmake.in
  ${CMAKE_BINARY_DIR}/long_test_limits.cmake @ONLY)
# After each discovery's tests, before the next one can reuse the name of its
# list (two discoveries of one program both fill <program>_TESTS).
get_property(velmora_test_includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
set(velmora_limited_includes "")
foreach(velmora_include IN LISTS velmora_test_includes)
  list(APPEND velmora_limited_includes ${velmora_include} ${CMAKE_BINARY_DIR}/long_test_limits.cmake)
endforeach()
set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${velmora_limited_includes})
