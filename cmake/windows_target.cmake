# The product: VelmoraDemo.exe with its resources; the programs of the
# end-to-end tests: the driver that acts as the user, and the fixture that
# opens windows of chosen kinds (installed as mspaint.exe too); and the
# benchmark program of scripts/bench.
target_sources(velmora PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/clock_windows.cpp)
# Every program here is built for the wide-character API of Windows 10; the
# product's code also keeps the Windows headers lean and free of min/max.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000000)
target_compile_definitions(velmora PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)
# The switchable-window test asks the window manager whether a window is
# cloaked, and the shell-watch window asks for the session's lock and unlock
# notices; linked after the product's library in every program that uses it.
target_link_libraries(velmora PUBLIC dwmapi wtsapi32)

add_executable(VelmoraDemo WIN32
  ${CMAKE_SOURCE_DIR}/src/app/entry_windows.cpp
  ${CMAKE_SOURCE_DIR}/res/velmora.rc)
target_link_libraries(VelmoraDemo PRIVATE velmora)
# The version resource of res/velmora.rc, in both programs that carry it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/res/velmora.rc APPEND PROPERTY
  COMPILE_DEFINITIONS ${VELMORA_VERSION_DEFINITIONS})
add_executable(velmora_driver ${CMAKE_SOURCE_DIR}/tests/e2e/driver/driver.cpp)
add_executable(velmora_fixture WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/fixture/fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/fixture/contract_windows.cpp)
# The measurements of scripts/bench under Wine, over the product's catalogue.
add_executable(velmora_wine_bench ${CMAKE_SOURCE_DIR}/bench/wine/wine_bench.cpp)
# The contract cases on the real system: a console program that carries the
# product's resources (its dialog and icon are asked about) and starts the
# fixture beside it as another program.
file(GLOB contract_cases CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/contract/cases_*.cpp)
add_executable(velmora_contract ${contract_cases}
  ${CMAKE_SOURCE_DIR}/tests/contract/contract.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/world_win32.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_main.cpp
  ${CMAKE_SOURCE_DIR}/res/velmora.rc)
target_include_directories(velmora_contract PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)

# With MinGW, WIN32 above already links the WIN32 ones with -mwindows. The
# contract cases ask the window manager and the session's notices too.
foreach(program VelmoraDemo velmora_driver velmora_fixture velmora_wine_bench velmora_contract)
  target_link_libraries(${program} PRIVATE user32 gdi32 shell32 ole32 uuid dwmapi wtsapi32)
  if(MINGW)
    target_link_options(${program} PRIVATE -municode -static -static-libgcc -static-libstdc++)
  endif()
endforeach()

if(MINGW)
  # Stripping the symbol table takes the optimised program from about 3 MB to 1.1 MB.
  target_link_options(VelmoraDemo PRIVATE $<$<CONFIG:MinSizeRel,Release>:-s>)
endif()
if(MSVC)
  # res/velmora.rc carries the manifest; a second one from the linker would clash.
  target_link_options(VelmoraDemo PRIVATE /MANIFEST:NO)
endif()

# The driver lists what the product's own catalogue lists, with its code; the
# benchmark program times that code.
target_link_libraries(velmora_driver PRIVATE velmora)
target_link_libraries(velmora_wine_bench PRIVATE velmora)
