# Writes the version header: the project's version and, in a git checkout, the revision (with
# "+changes" when the tree has uncommitted edits). Run at every build; the file is rewritten only
# when its text changes, so nothing recompiles when the revision stays.
#   cmake -DSOURCE=<tree> -DVERSION=<x.y.z> -DOUT=<header> -P version.cmake
set(revision "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND ${GIT} -C "${SOURCE}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(revision "")
  else()
    execute_process(COMMAND ${GIT} -C "${SOURCE}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE dirty OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(dirty)
      string(APPEND revision "+changes")
    endif()
  endif()
endif()
set(text "// Made by tools/version.cmake at build time.\n#pragma once\n#define PC_VERSION \"${VERSION}\"\n#define PC_REVISION \"${revision}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
