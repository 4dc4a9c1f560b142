# The product: VelmoraDemo.exe with its resources; the programs of the
# end-to-end tests: the driver that acts as the user, and the fixture that
# opens windows of chosen kinds (installed as mspaint.exe too); and the
# benchmark program of scripts/bench.
target_sources(velmora PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/clock_windows.cpp)
# Every program here is built for the wide-character API of Windows 10; the
# product's code also keeps the Windows headers lean and free of min/max.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000000)
target_compile_definitions(velmora PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)
# The product imports known DLLs only (scripts/check-imports): dwmapi.dll and
# wtsapi32.dll, which are not, it finds at run time in System32
# (src/base/system_dll.h). advapi32 reads the shell's App Paths.
target_link_libraries(velmora PUBLIC advapi32)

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
# Files saved beside the program by somebody else, for the end-to-end test
# "planted": a DLL (copied as dwmapi.dll and wtsapi32.dll) and a program
# (copied as notepad.exe), each of which leaves a mark when it runs.
add_library(velmora_planted_dll SHARED ${CMAKE_SOURCE_DIR}/tests/e2e/planted/planted.cpp)
target_compile_definitions(velmora_planted_dll PRIVATE VELMORA_PLANTED_DLL)
set_target_properties(velmora_planted_dll PROPERTIES PREFIX "" OUTPUT_NAME velmora_planted)
add_executable(velmora_planted WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/planted/planted.cpp)
if(MINGW)
  target_link_options(velmora_planted_dll PRIVATE -static -static-libgcc -static-libstdc++)
  target_link_options(velmora_planted PRIVATE -municode -static -static-libgcc -static-libstdc++)
endif()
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

# With MinGW, WIN32 above already links the WIN32 ones with -mwindows.
foreach(program VelmoraDemo velmora_driver velmora_fixture velmora_wine_bench velmora_contract)
  target_link_libraries(${program} PRIVATE user32 gdi32 shell32 ole32 uuid)
  if(MINGW)
    target_link_options(${program} PRIVATE -municode -static -static-libgcc -static-libstdc++)
  endif()
endforeach()
# The test and benchmark programs ask the window manager and the session's
# notices directly (the driver, the fixture and the contract cases cloak and
# register windows of their own).
foreach(program velmora_driver velmora_fixture velmora_wine_bench velmora_contract)
  target_link_libraries(${program} PRIVATE dwmapi wtsapi32)
endforeach()
# Terminal-server aware, as the Visual Studio linker makes every program by
# default: GetWindowsDirectoryW then names the system's Windows folder, not a
# private one per user, on a multi-user system too.
if(MINGW)
  target_link_options(VelmoraDemo PRIVATE -Wl,--tsaware)
endif()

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
