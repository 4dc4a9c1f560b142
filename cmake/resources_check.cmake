# The resources are checked on the host: mingw-w64's windres compiles
# res/velmora.rc into a .res file and resources_tests reads it back the way
# the system would. Without windres on the machine the check is left out.
find_program(VELMORA_WINDRES x86_64-w64-mingw32-windres)
if(NOT VELMORA_WINDRES)
  message(STATUS "x86_64-w64-mingw32-windres not found: resources_tests is not built")
  return()
endif()

set(VELMORA_COMPILED_RESOURCES ${CMAKE_BINARY_DIR}/velmora.res)
list(TRANSFORM VELMORA_VERSION_DEFINITIONS PREPEND -D OUTPUT_VARIABLE version_flags)
add_custom_command(OUTPUT ${VELMORA_COMPILED_RESOURCES}
  COMMAND ${VELMORA_WINDRES} ${version_flags} -O res -i ${CMAKE_SOURCE_DIR}/res/velmora.rc
          -o ${VELMORA_COMPILED_RESOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/res/velmora.rc ${CMAKE_SOURCE_DIR}/res/resource.h
          ${CMAKE_SOURCE_DIR}/res/velmora.ico ${CMAKE_SOURCE_DIR}/res/velmora.manifest
  COMMENT "Compiling res/velmora.rc for resources_tests"
  VERBATIM)
add_custom_target(velmora_compiled_resources DEPENDS ${VELMORA_COMPILED_RESOURCES})

file(GLOB resources_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/resources/*.cpp)
add_executable(resources_tests ${resources_test_sources})
add_dependencies(resources_tests velmora_compiled_resources)
# tests/ for the reader, the root for res/resource.h.
target_include_directories(resources_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
target_compile_definitions(resources_tests PRIVATE
  VELMORA_COMPILED_RESOURCES="${VELMORA_COMPILED_RESOURCES}"
  VELMORA_PROJECT_VERSION="${PROJECT_VERSION}")
# The simulated desktop's copy of the welcome dialog is held against the compiled one.
target_link_libraries(resources_tests PRIVATE velmora_sim GTest::gtest_main)
gtest_discover_tests(resources_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
