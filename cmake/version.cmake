# The program's one version is the project's (project(... VERSION ...) in
# CMakeLists.txt). The resource script stamps it into VelmoraDemo.exe's
# version resource and the release archive is named by it; a build without
# it stops here rather than stamp an empty version.
foreach(part MAJOR MINOR PATCH)
  if(NOT "${PROJECT_VERSION_${part}}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The program has no version to stamp into VelmoraDemo.exe: "
      "project(VelmoraDemo VERSION MAJOR.MINOR.PATCH ...) in CMakeLists.txt must give all three "
      "numbers (it gives \"${PROJECT_VERSION}\").")
  endif()
endforeach()
# What res/velmora.rc reads, as preprocessor definitions of the resource compiler.
set(VELMORA_VERSION_DEFINITIONS
  VELMORA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  VELMORA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  VELMORA_VERSION_PATCH=${PROJECT_VERSION_PATCH})
