# Script mode (cmake -P): writes OUTPUT, the CTest entries of PROGRAM's test suites, one
# each, run through RUNNER with a filter of the suite's cases.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${result}\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot, and for a typed suite a comment behind it;
  # the cases below it are indented.
  if(line MATCHES "^([^ #]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND entries
      "add_test([==[${suite}]==] \"${RUNNER}\" \"${PROGRAM}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${entries}")
