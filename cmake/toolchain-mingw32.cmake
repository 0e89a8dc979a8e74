# Cross build for 32-bit Windows with the MinGW-w64 compilers (i686): the program for
# 32-bit Windows 7 and 10, beside the 64-bit one, from the same sources.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(tw_mingw_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
