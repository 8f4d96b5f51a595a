# Build rules shared by the program's own targets (libraries, program, tests,
# benchmarks, tools): warnings as errors, and the compile options that keep
# the build's CPU time down.
#
#   gujia_project_target(<target> [UNOPTIMISED])
#
# With debug information (RelWithDebInfo, the default), the project's own
# code carries line tables only (-g1): backtraces and profiles keep their
# files, functions and lines, while full variable information, which cost a
# quarter of the compile time, is left to Debug builds.
# UNOPTIMISED compiles the target's own code without optimisation: test code
# drives the optimised libraries and gains nothing from optimising itself,
# while optimising it costs about a third of its compile time.
#
# gujia_precompile(<target> engine|widgets|tests) gives a target the
# precompiled headers of cmake/pch: Qt's and the standard library's headers
# (GoogleTest's for the tests) are parsed once per library instead of once
# per source. In CI's build (no debug information) they halve the time of
# a test source and take a third off an engine source; a test program
# takes the test support library's, compiled once for them all.

option(GUJIA_PCH "Precompile the headers the sources of a library or test program share" ON)

function(gujia_precompile target kind)
  if(GUJIA_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${kind}.h)
  endif()
endfunction()

function(gujia_precompile_reuse target from)
  if(GUJIA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# Runs moc over a target's sources only where one of them declares a
# QObject of its own: elsewhere AUTOMOC only compiled an empty file (with
# the target's precompiled headers) per target.
function(gujia_moc_where_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(needed OFF)
  foreach(f IN LISTS sources)
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${dir}/${f}")
    endif()
    get_filename_component(folder "${f}" DIRECTORY)
    file(GLOB headers "${folder}/*.h")
    foreach(g IN ITEMS "${f}" ${headers})
      if(EXISTS "${g}")
        file(STRINGS "${g}" hits REGEX "Q_OBJECT|Q_GADGET|#include \".*\\.moc\"")
        if(hits)
          set(needed ON)
          break()
        endif()
      endif()
    endforeach()
    if(needed)
      break()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
endfunction()

option(GUJIA_WERROR "Treat warnings of the project's own code as errors" ON)

function(gujia_project_target target)
  cmake_parse_arguments(ARG "UNOPTIMISED" "" "" ${ARGN})
  if(GUJIA_WERROR)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  if(ARG_UNOPTIMISED)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
