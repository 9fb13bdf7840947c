# Included right after the project() command of a Windows cross build (see
# mingw-w64-x86_64.cmake): settings a toolchain file cannot make because
# CMake's platform files overwrite them.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_FIND_LIBRARY_PREFIXES lib "")
