# Writes the ctest entries of one test binary (run after each build of it): the test cases whose
# name says "LibreOffice" each on their own, with the label "office"; every other case of the binary
# in one entry, or, past SHARD cases (40 unless given), in shards of about SHARD (gtest's own
# sharding), so that a large binary meets the timeout on a slow machine. Each entry runs in a
# keyring of its own (KEYRING: the script that starts one). Variables: EXE, NAME, OUT, ENVIRONMENT,
# KEYRING, SHARD.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${failed}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(office "")
set(count 0)
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +(.+)$")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "LibreOffice")
      list(APPEND office "${suite}.${test}")
    else()
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
# A new D-Bus session and keyring, also when ctest itself runs inside one.
set(run "/usr/bin/env -u TARVEK_KEYRING_SESSION [=[${KEYRING}]=] -- [=[${EXE}]=]")
set(rest "")
if(office)
  list(JOIN office ":" excluded)
  set(rest "[=[--gtest_filter=-${excluded}]=]")
endif()
if(NOT SHARD)
  set(SHARD 40)
endif()
math(EXPR shards "(${count} + ${SHARD} - 1) / ${SHARD}")
set(content "")
if(shards LESS_EQUAL 1)
  string(APPEND content "add_test([=[${NAME}]=] ${run} ${rest})\n"
    "set_tests_properties([=[${NAME}]=] PROPERTIES ENVIRONMENT \"${environment};TARVEK_TEST_ENTRY=${NAME}\" TIMEOUT 300)\n")
else()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    set(entry "${NAME}/${n}of${shards}")
    string(APPEND content "add_test([=[${entry}]=] ${run} ${rest})\n"
      "set_tests_properties([=[${entry}]=] PROPERTIES ENVIRONMENT "
      "\"${environment};TARVEK_TEST_ENTRY=${entry};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}\" TIMEOUT 300)\n")
  endforeach()
endif()
foreach(test IN LISTS office)
  # A LibreOffice start takes seconds, longer on a loaded machine; one stuck start fails alone.
  string(APPEND content "add_test([=[${NAME}/${test}]=] ${run} [=[--gtest_filter=${test}]=])\n"
    "set_tests_properties([=[${NAME}/${test}]=] PROPERTIES ENVIRONMENT \"${environment};TARVEK_TEST_ENTRY=${NAME}/${test}\" "
    "LABELS office TIMEOUT 180)\n")
endforeach()
file(WRITE ${OUT} "${content}")
