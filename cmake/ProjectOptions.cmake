# Flags that every target of ours gets (not GoogleTest's): strict warnings, and
# texts stored as Windows-1252 bytes. Sources are UTF-8; the host's registry texts
# and the files are single-byte ANSI, so "ü" in a literal must become 0xFC.
option(TW_SANITIZE "Native build: AddressSanitizer and UBSan" ON)

function(tw_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
                         -finput-charset=UTF-8 -fexec-charset=CP1252)
  if(NOT WIN32 AND TW_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(WIN32)
    # No MinGW console-style globbing or UTF-8 tricks: the ANSI code page stays the system's.
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                               _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  endif()
endfunction()
