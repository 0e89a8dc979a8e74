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
