# One CTest entry per GoogleTest suite: the suite's tests run in one process
# (--gtest_filter=Suite.*), so a run starts a process per suite instead of
# one per test.
#
# At configure time, tolvane_suite_entries(<target> ...) writes an include
# file that CTest reads before a run. When the executable is newer than the
# list of entries it made last, the include file lists the executable's tests
# (--gtest_list_tests) and writes the entries again, so a new test or suite
# needs no CMake edit.
#
#   tolvane_suite_entries(<target>
#       [LABELS <label>...] [ENVIRONMENT <VAR=value>...]
#       [TEST_TIMEOUT <seconds>]     one test's limit (default 120)
#       [SHARDS <Suite>=<count>...]  a long suite split into that many entries
#       [COSTS <Suite>=<seconds>...] CTest starts the costliest entries first
#       [DISCOVERY_TIMEOUT <seconds>])
#
# Each entry is named after its suite ("Inst/Suite" for a value-parameterised
# one, "Suite/0" for a typed one); a sharded suite's entries are
# "Suite#1of3" and so on (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX pick the
# tests). The test main stops a test that runs past TEST_TIMEOUT and names
# it (TOLVANE_TEST_TIMEOUT); the entry's own TIMEOUT allows that for each of
# its tests. An entry whose tests were all skipped is reported as skipped
# (TOLVANE_TEST_SKIP_STATUS, SKIP_RETURN_CODE); one skipped test among
# others that pass leaves its entry passing.

set(_TOLVANE_SUITE_ENTRIES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Status the test main returns when every test it ran was skipped.
set(_TOLVANE_SUITE_SKIP_STATUS 77)

function(tolvane_suite_entries target)
  cmake_parse_arguments(ARG "" "TEST_TIMEOUT;DISCOVERY_TIMEOUT" "LABELS;ENVIRONMENT;SHARDS;COSTS" ${ARGN})
  if(NOT ARG_TEST_TIMEOUT)
    set(ARG_TEST_TIMEOUT 120)
  endif()
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  get_property(launcher TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(entries_file "${base}_entries.cmake")
  set(include_file "${base}_include.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${entries_file}\" OR\n"
    "     NOT \"${entries_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${entries_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${_TOLVANE_SUITE_ENTRIES_SCRIPT}\")\n"
    "    tolvane_write_suite_entries(\n"
    "      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
    "      LAUNCHER [==[${launcher}]==]\n"
    "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      OUTPUT [==[${entries_file}]==]\n"
    "      LABELS [==[${ARG_LABELS}]==]\n"
    "      ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]\n"
    "      SHARDS [==[${ARG_SHARDS}]==]\n"
    "      COSTS [==[${ARG_COSTS}]==]\n"
    "      TEST_TIMEOUT [==[${ARG_TEST_TIMEOUT}]==]\n"
    "      DISCOVERY_TIMEOUT [==[${ARG_DISCOVERY_TIMEOUT}]==])\n"
    "  endif()\n"
    "  include(\"${entries_file}\")\n"
    "  include(\"${_TOLVANE_SUITE_ENTRIES_SCRIPT}\")\n"
    "  tolvane_check_suite_entry_names(${target} \"\${_tolvane_suite_entry_names}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# CTest runs one of two entries of the same name: a suite's name is unique
# across the test programs (the run stops with this error otherwise).
function(tolvane_check_suite_entry_names target names)
  get_property(seen GLOBAL PROPERTY TOLVANE_SUITE_ENTRY_NAMES)
  foreach(name IN LISTS names)
    list(FIND seen "${name}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "Two test programs have a suite named ${name} (the second is ${target}): "
                          "rename one, CTest runs a suite as an entry of that name.")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TOLVANE_SUITE_ENTRY_NAMES ${names})
endfunction()

# A CMake argument that keeps its text whole (semicolons too).
function(_tolvane_bracket out text)
  set(eq "=")
  while(text MATCHES "]${eq}]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# Runs at test time (from the include file above): lists the executable's
# suites and writes one add_test per suite, or per shard of a sharded one.
function(tolvane_write_suite_entries)
  cmake_parse_arguments(ARG "" "EXECUTABLE;WORKING_DIRECTORY;OUTPUT;TEST_TIMEOUT;DISCOVERY_TIMEOUT"
                        "LAUNCHER;LABELS;ENVIRONMENT;SHARDS;COSTS" ${ARGN})
  execute_process(
    COMMAND ${ARG_LAUNCHER} "${ARG_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
    TIMEOUT ${ARG_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n${listing}${listing_errors}")
  endif()

  # The listing: a suite's line ("Suite." or "Suite.  # TypeParam = ...")
  # followed by its tests, each indented. Only the line's shape is read, so
  # brackets and semicolons in parameter values need no escaping here.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "[" "(" listing "${listing}")
  string(REPLACE "]" ")" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^ ")
      string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
      set(enabled_${suite} 0)
    elseif(NOT suite STREQUAL "")
      math(EXPR count_${suite} "${count_${suite}} + 1")
      string(STRIP "${line}" test)
      if(NOT test MATCHES "^DISABLED_")
        math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
      endif()
    endif()
  endforeach()

  foreach(shard IN LISTS ARG_SHARDS)
    if(shard MATCHES "^(.+)=([0-9]+)$")
      set(shards_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    else()
      message(FATAL_ERROR "A shard count reads Suite=count, not \"${shard}\"")
    endif()
  endforeach()

  foreach(cost IN LISTS ARG_COSTS)
    if(cost MATCHES "^(.+)=([0-9.]+)$")
      set(cost_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    else()
      message(FATAL_ERROR "A cost reads Suite=seconds, not \"${cost}\"")
    endif()
  endforeach()

  _tolvane_bracket(exe "${ARG_EXECUTABLE}")
  _tolvane_bracket(dir "${ARG_WORKING_DIRECTORY}")
  _tolvane_bracket(labels "${ARG_LABELS}")
  set(launcher "")
  foreach(part IN LISTS ARG_LAUNCHER)
    _tolvane_bracket(quoted "${part}")
    string(APPEND launcher "${quoted} ")
  endforeach()
  set(script "# Written by tolvane_write_suite_entries from ${ARG_EXECUTABLE}'s test list.\n")
  set(names "")
  foreach(suite IN LISTS suites)
    # A suite whose every test is disabled runs nothing: no entry.
    if(suite MATCHES "^DISABLED_" OR enabled_${suite} EQUAL 0)
      continue()
    endif()
    set(total 1)
    if(DEFINED shards_${suite})
      set(total ${shards_${suite}})
    endif()
    if(total GREATER enabled_${suite})
      set(total ${enabled_${suite}})
    endif()
    math(EXPR per_shard "(${enabled_${suite}} + ${total} - 1) / ${total}")
    math(EXPR timeout "${ARG_TEST_TIMEOUT} * ${per_shard} + 30")
    foreach(index RANGE 1 ${total})
      set(environment ${ARG_ENVIRONMENT} "TOLVANE_TEST_TIMEOUT=${ARG_TEST_TIMEOUT}"
                      "TOLVANE_TEST_SKIP_STATUS=${_TOLVANE_SUITE_SKIP_STATUS}")
      if(total GREATER 1)
        set(name "${suite}#${index}of${total}")
        math(EXPR shard_index "${index} - 1")
        list(APPEND environment "GTEST_TOTAL_SHARDS=${total}" "GTEST_SHARD_INDEX=${shard_index}")
      else()
        set(name "${suite}")
      endif()
      list(APPEND names "${name}")
      _tolvane_bracket(quoted_name "${name}")
      _tolvane_bracket(filter "--gtest_filter=${suite}.*")
      _tolvane_bracket(quoted_environment "${environment}")
      string(APPEND script
        "add_test(${quoted_name} ${launcher}${exe} ${filter})\n"
        "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${dir} LABELS ${labels}"
        " ENVIRONMENT ${quoted_environment} TIMEOUT ${timeout} SKIP_RETURN_CODE ${_TOLVANE_SUITE_SKIP_STATUS})\n")
      if(DEFINED cost_${suite})
        string(APPEND script "set_tests_properties(${quoted_name} PROPERTIES COST ${cost_${suite}})\n")
      endif()
    endforeach()
  endforeach()
  _tolvane_bracket(quoted_names "${names}")
  string(APPEND script "set(_tolvane_suite_entry_names ${quoted_names})\n")
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()
