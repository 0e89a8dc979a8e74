# Native GoogleTest programs as CTest entries, one per test suite: each entry is a
# process of its own, and under the sanitizers a process takes a third of a second to
# start, so one a test case would cost more than the cases themselves.
#
# tw_add_test_suites(<target>): after each build of <target>, its suites are listed
# (--gtest_list_tests) and written to a file that CTest reads; each entry runs
# cmake/gtest-run.sh, which reports a suite whose run passed but skipped cases as
# skipped (exit code 77), as wine-run.sh does for a Windows test program.
function(tw_add_test_suites target)
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "OUTPUT=${suites_file}"
            -D "RUNNER=${PROJECT_SOURCE_DIR}/cmake/gtest-run.sh"
            -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${suites_file}\")\n"
    "  include(\"${suites_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
