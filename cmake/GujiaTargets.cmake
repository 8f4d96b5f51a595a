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
# Precompiled headers were measured and left out: loading their large
# files (debug information included) cost more system time than the
# parsing they saved.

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
