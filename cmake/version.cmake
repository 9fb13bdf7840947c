# The version has one source, project(... VERSION): this turns it into
# <build>/generated/tessarel/version.h for the code and the Windows version
# resource, and into <build>/tessarel-version.txt for the packaging scripts.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "project(VERSION) must be MAJOR.MINOR.PATCH, not '${PROJECT_VERSION}'")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/tessarel/version.h @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tessarel-version.txt CONTENT "${PROJECT_VERSION}\n")
target_include_directories(tessarel_flags INTERFACE ${CMAKE_BINARY_DIR}/generated)
