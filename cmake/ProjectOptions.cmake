# Flags that every target of ours gets (not GoogleTest's): strict warnings, and
# texts stored as Windows-1252 bytes. Sources are UTF-8; the host's registry texts
# and the files are single-byte ANSI, so "ü" in a literal must become 0xFC.
option(TW_SANITIZE "Native build: AddressSanitizer and UBSan" ON)
option(TW_FUZZ "Build the libFuzzer targets instead of the tests (needs clang)" OFF)
option(TW_BENCH "Build the benchmarks instead of the tests (scripts/bench.sh)" OFF)

# clang takes no -fexec-charset but UTF-8: its literals would hold UTF-8, not the
# bytes the host and the files use. Only the fuzz tree, which checks no message, may
# be built with it.
set(tw_charset_flags -finput-charset=UTF-8 -fexec-charset=CP1252)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  if(NOT TW_FUZZ)
    message(FATAL_ERROR "Build with g++: clang cannot store texts as Windows-1252")
  endif()
  set(tw_charset_flags)
endif()

# GCC 12 at -O2 reports -Wrestrict on plain std::string concatenation inside
# libstdc++ (GCC bug 105651, fixed in 13): a false alarm, not a fault of ours.
set(tw_false_alarms)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(tw_false_alarms -Wno-restrict)
endif()

function(tw_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror ${tw_charset_flags} ${tw_false_alarms})
  if(NOT WIN32 AND TW_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(WIN32)
    # Windows 10 headers, without the parts and macros we never use.
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                               _WIN32_WINNT=0x0A00 WINVER=0x0A00)
    # No folder of this machine in the program file (__FILE__, debug sections): the
    # released program is the same whichever folder it was built in.
    target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                           -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  endif()
endfunction()

# tw_unity_build(<target> [SEPARATE <source>...]): in the Windows trees, the target's
# sources compile as one unity file (CMake's UNITY_BUILD: the sources included into one
# file), so that the headers they share are parsed once. The native tree keeps one step
# per file: there every file compiles on its own, so one that misses an include fails.
#   SEPARATE: sources that compile on their own, outside the unity file: those that
#   define a name in their anonymous namespace that another source of the target
#   defines too (in one unity file, the two would meet in one namespace).
function(tw_unity_build target)
  cmake_parse_arguments(ARG "" "" "SEPARATE" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # Named as the target's folder names them, wherever this is called from.
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS ARG_SEPARATE)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The Windows program's own code builds in few steps: each of its libraries as one
# unity file, all on one precompiled header of <windows.h> and the standard headers
# that most of them use. A fresh build of the program spent most of its time parsing
# those headers again for each of its 39 files. The libraries compile side by side,
# since one needs no other to compile, only the program to link (OPTIMIZE_DEPENDENCIES).
#
# tw_program_code(<target> [SEPARATE <source>...]), SEPARATE as for tw_unity_build.
if(WIN32)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/program_precompiled.cpp
       CONTENT "// The anchor of the program's precompiled header (tw_program_code).\n")
  add_library(tw_program_pch OBJECT ${CMAKE_BINARY_DIR}/program_precompiled.cpp)
  tw_strict(tw_program_pch)
  target_precompile_headers(tw_program_pch PRIVATE
    <windows.h> <algorithm> <array> <cstddef> <cstdint> <cstring> <exception> <functional>
    <memory> <optional> <stdexcept> <string> <string_view> <utility> <vector>)
endif()

function(tw_program_code target)
  if(NOT WIN32)
    return()
  endif()
  tw_unity_build(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
  target_precompile_headers(${target} REUSE_FROM tw_program_pch)
endfunction()
