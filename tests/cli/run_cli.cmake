# Runs nolt-cli once and checks the contract of its output: the exit code; on
# success JSON on standard output and nothing on standard error; on failure
# nothing on standard output and exactly one line on standard error.
#
#   cmake -DCLI=<nolt-cli> -DARGS=<args separated by |> [-DSIMULATOR=<scenario>]
#         -DCODE=<exit code> [-DSTDERR=<regex for the error line>]
#         [-DJSON=<checks separated by |>] [-DPARTIAL=ON] -P run_cli.cmake
#
# PARTIAL: a failure that still prints its JSON (nolt-cli keycode with an
# expression it cannot read): the JSON is checked, and one line on standard error.
#
# A JSON check is `path=value`: path components (member names or indices)
# joined by dots, with a trailing # for the length of an array or object;
# true, false and null are written as such.
cmake_minimum_required(VERSION 3.19) # string(JSON)

string(REPLACE "|" ";" args "${ARGS}")
# The variable is always set, so that the caller's environment cannot leak in.
set(ENV{NOLT_SIMULATOR} "${SIMULATOR}")
# A data folder of its own: the configuration history of one run, never the user's.
if(DATA)
  file(REMOVE_RECURSE "${DATA}")
  file(MAKE_DIRECTORY "${DATA}")
  set(ENV{XDG_DATA_HOME} "${DATA}")
endif()
execute_process(COMMAND "${CLI}" ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(failures "")
function(fail what)
  set(failures "${failures}\n  ${what}" PARENT_SCOPE)
endfunction()

if(NOT rc STREQUAL "${CODE}")
  fail("exit code ${rc}, expected ${CODE}")
endif()

if(CODE EQUAL 0 OR PARTIAL)
  if(CODE EQUAL 0 AND NOT err STREQUAL "")
    fail("standard error is not empty: ${err}")
  endif()
  string(JSON type ERROR_VARIABLE parse_error TYPE "${out}")
  if(parse_error)
    fail("standard output is not JSON: ${parse_error}")
  else()
    string(REPLACE "|" ";" checks "${JSON}")
    foreach(check IN LISTS checks)
      string(FIND "${check}" "=" eq)
      string(SUBSTRING "${check}" 0 ${eq} path)
      math(EXPR from "${eq} + 1")
      string(SUBSTRING "${check}" ${from} -1 expected)
      set(op GET)
      if(path MATCHES "#$")
        set(op LENGTH)
        string(REGEX REPLACE "#$" "" path "${path}")
      endif()
      string(REPLACE "." ";" keys "${path}")
      string(JSON kind ERROR_VARIABLE e TYPE "${out}" ${keys})
      if(e)
        fail("${path}: ${e}")
        continue()
      endif()
      if(op STREQUAL "LENGTH")
        string(JSON actual LENGTH "${out}" ${keys})
      elseif(kind STREQUAL "NULL")
        set(actual null)
      elseif(kind STREQUAL "BOOLEAN")
        string(JSON actual GET "${out}" ${keys})
        if(actual)
          set(actual true)
        else()
          set(actual false)
        endif()
      else()
        string(JSON actual GET "${out}" ${keys})
      endif()
      if(NOT actual STREQUAL expected)
        fail("${path} is ${actual}, expected ${expected}")
      endif()
    endforeach()
  endif()
endif()
if(NOT CODE EQUAL 0)
  if(NOT PARTIAL AND NOT out STREQUAL "")
    fail("standard output is not empty on failure: ${out}")
  endif()
  if(NOT err MATCHES "^[^\n]+\n$")
    fail("standard error is not exactly one line: [${err}]")
  elseif(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
    fail("the error line does not match \"${STDERR}\": ${err}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "nolt-cli ${ARGS}${failures}")
endif()
