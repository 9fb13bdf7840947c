# What every plug-in module (VST 2.4, LV2 DSP and UI, CLAP) needs to load in
# any host: only its entry symbols visible, no undefined symbols, and the
# C++ and GCC run-times inside it (Release), so that it loads in hosts built
# with other compilers. On Windows everything is linked in statically and the
# DLL imports only system DLLs.
#
#   tessarel_plugin_module(TARGET EXPORTS file.map|file.def)
function(tessarel_plugin_module target)
  cmake_parse_arguments(ARG "" "EXPORTS" "" ${ARGN})
  set(exports ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXPORTS})
  if(TESSAREL_WINDOWS)
    target_sources(${target} PRIVATE ${exports})
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-undefined
      $<$<CONFIG:Release,MinSizeRel>:-s>) # the static run-times bring their debug sections
  else()
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${exports} -Wl,--exclude-libs,ALL -Wl,-z,defs -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
    if(NOT TESSAREL_SANITIZE AND NOT TESSAREL_TSAN)
      target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
endfunction()

# The folder a format installs into: the cache variable when set, else
# <prefix>/SYSTEM_FOLDER with TESSAREL_SYSTEM_INSTALL, else USER_FOLDER in
# the home folder (where each format's hosts look for a user's plug-ins).
#
#   tessarel_install_folder(OUT_VAR CACHE_VAR USER_FOLDER SYSTEM_FOLDER)
function(tessarel_install_folder out cache_var user_folder system_folder)
  set(${cache_var} "" CACHE PATH "Folder to install into (default: ~/${user_folder})")
  if(${cache_var})
    set(${out} ${${cache_var}} PARENT_SCOPE)
  elseif(TESSAREL_SYSTEM_INSTALL)
    set(${out} ${CMAKE_INSTALL_PREFIX}/${system_folder} PARENT_SCOPE)
  else()
    set(${out} "$ENV{HOME}/${user_folder}" PARENT_SCOPE)
  endif()
endfunction()
