# Cross build for 64-bit Windows with the MinGW-w64 compilers (x86_64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tw_mingw_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
