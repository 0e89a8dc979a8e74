# The part of the MinGW-w64 cross build that both word sizes share; the toolchain
# files name the target (tw_mingw_triple, CMAKE_SYSTEM_PROCESSOR) and include it.
# Compilers of the posix thread model, which GoogleTest needs. Programs are linked
# statically, so they import nothing beyond Windows' own DLLs, and run on Linux
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${tw_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tw_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${tw_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tw_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The program at -O2 rather than CMake's -O3: a fifth quicker to build, a tenth smaller,
# and no slower where it waits on the registry and the disk.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")

# No link time in the file's header either: the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Every Windows test runs through this wrapper: Wine, in a throwaway prefix (the
# tests' ENVIRONMENT tells it the word size, see tests/CMakeLists.txt).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
