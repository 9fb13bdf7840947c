# The release packages are built on the oldest system they support, whose
# libsndfile headers (1.0.x) do not name the MPEG formats that 1.1.0 added.
# The numbers are the library's: defined here, the render tool built against
# the old header still asks for MP3, and a newer libsndfile at run time
# writes it (an old one refuses it with its own error message).
if(TARGET tessarel_render)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(TESSAREL_SNDFILE_PROBE QUIET sndfile)
  endif()
  if(TESSAREL_SNDFILE_PROBE_FOUND AND TESSAREL_SNDFILE_PROBE_VERSION VERSION_LESS 1.1.0)
    target_compile_definitions(tessarel_render PRIVATE
      SF_FORMAT_MPEG=0x230000 SF_FORMAT_MPEG_LAYER_III=0x0082)
  endif()
endif()
