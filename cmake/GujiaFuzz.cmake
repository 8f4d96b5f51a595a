# Fuzz build (tests/fuzz): every reader of outside input gets a libFuzzer
# target, built in a build folder of its own with clang:
#
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGUJIA_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_all
#   ctest --test-dir build-fuzz -L fuzz
#
# The whole folder is compiled with AddressSanitizer, UndefinedBehaviorSanitizer
# (any report stops the run) and libFuzzer's coverage; only the targets link
# libFuzzer itself. Compilers without libFuzzer (gcc) build no targets and say so.
include(CheckCXXSourceCompiles)

set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] GUJIA_FUZZ_SUPPORTED)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(GUJIA_FUZZ_SUPPORTED)
  # -O1 with line tables, whatever the build type: the usual trade between
  # the speed of the runs and the time the second build of the engines takes.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
  # The usual mark of a fuzz build: work that only costs time and changes
  # nothing a reader does (the rounds of a password hash) is made cheap.
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
  # The program's own tests, benchmarks and warnings-as-errors belong to the
  # regular build; this folder holds the fuzz targets only.
  set(GUJIA_BUILD_TESTS OFF)
  set(GUJIA_BUILD_BENCH OFF)
  set(GUJIA_WERROR OFF)
else()
  message(WARNING "GUJIA_FUZZ: ${CMAKE_CXX_COMPILER_ID} cannot build -fsanitize=fuzzer targets; "
                  "configure with clang (and its libclang_rt.fuzzer) to build them")
endif()
