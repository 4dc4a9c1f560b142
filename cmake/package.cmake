# The release archive, VelmoraDemo-<version>-win64.zip:
#   cmake --build --preset windows --target package
# It holds VelmoraDemo.exe, the README with its pictures and the licence notices of what the
# cross build links in statically: the GCC runtime (libgcc, libstdc++) and the
# mingw-w64 runtime (its C runtime start-up code and winpthreads). Debian's
# packages of the cross compiler carry those notices; another toolchain names
# its own with VELMORA_LICENCE_NOTICES.
set(VELMORA_LICENCE_NOTICES
  "/usr/share/doc/g++-mingw-w64-x86-64-posix/copyright=gcc-runtime.txt"
  "/usr/share/doc/mingw-w64-x86-64-dev/copyright=mingw-w64-runtime.txt"
  CACHE STRING "Licence notices of the statically linked runtime, as SOURCE=NAME-IN-ARCHIVE")

install(TARGETS VelmoraDemo RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/third-party-notices.txt
        DESTINATION .)
# The pictures the README shows, at the paths it links, so that they show in
# the unpacked archive too.
install(FILES ${CMAKE_SOURCE_DIR}/docs/welcome-dialog.png ${CMAKE_SOURCE_DIR}/docs/tray-menu.png
        ${CMAKE_SOURCE_DIR}/docs/walkthrough.gif DESTINATION docs)
foreach(notice IN LISTS VELMORA_LICENCE_NOTICES)
  string(REPLACE "=" ";" parts "${notice}")
  list(GET parts 0 source)
  list(GET parts 1 name)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "licence notice ${source} not found: set VELMORA_LICENCE_NOTICES")
  endif()
  install(FILES "${source}" DESTINATION licences RENAME "${name}")
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME VelmoraDemo)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_FILE_NAME "VelmoraDemo-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
