# Included right after the project() command of a Windows cross build (see
# mingw-w64-x86_64.cmake): settings a toolchain file cannot make because
# CMake's platform files overwrite them.

# Only static libraries: CMake would otherwise prefer libz.dll.a, and the
# plug-in would need zlib1.dll next to it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_FIND_LIBRARY_PREFIXES lib "")

# Programs and libraries carry the C++ and GCC run-times and winpthread
# inside, so that they need no MinGW DLL next to them.
add_link_options(-static)
