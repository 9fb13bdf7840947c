# The target's processor and system as plug-in bundles name their binary
# folders (Contents/x86_64-linux, Contents/aarch64-linux, Contents/x86_64-win):
# TESSAREL_BUNDLE_ARCHITECTURE. It follows CMAKE_SYSTEM_PROCESSOR, which a
# toolchain file sets for a cross build, in the spellings systems report.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" tessarel_processor)
if(tessarel_processor MATCHES "^(x86_64|amd64|x64)$")
  set(tessarel_processor x86_64)
elseif(tessarel_processor MATCHES "^(aarch64|arm64)$")
  set(tessarel_processor aarch64)
endif()
if(WIN32)
  set(TESSAREL_BUNDLE_ARCHITECTURE ${tessarel_processor}-win)
else()
  set(TESSAREL_BUNDLE_ARCHITECTURE ${tessarel_processor}-linux)
endif()
