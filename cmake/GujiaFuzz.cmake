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

# Engine sources that no fuzz target links (the commands, windows' engines,
# exports and tools no reader of outside input calls): the fuzz build
# leaves them out of its engine library rather than compile them under
# the sanitizers for nothing. A reader that comes to need one fails to
# link in this build, naming the symbol: take its file off the list.
set(GUJIA_FUZZ_UNLINKED_SOURCES
  app/command_dispatcher.cpp
  app/command_hooks.cpp
  app/command_line.cpp
  app/desktop_shell.cpp
  app/file_commands.cpp
  app/file_open_dialog.cpp
  app/foreign_files.cpp
  app/quick_wizard.cpp
  app/recovery.cpp
  app/sheet_commands.cpp
  app/shutdown.cpp
  app/wizard_choices.cpp
  conversions/batch_conversions.cpp
  conversions/main_material_conversion.cpp
  conversions/new_fee_file.cpp
  conversions/project_adjustments.cpp
  conversions/provisional_sums.cpp
  conversions/rule_conversion.cpp
  conversions/secondary_handling.cpp
  conversions/semi_finished.cpp
  conversions/target_price.cpp
  exchange/bidxml/bid_codes.cpp
  exchange/bidxml/bid_document.cpp
  exchange/bidxml/bid_export.cpp
  exchange/bidxml/bid_fields.cpp
  exchange/bidxml/bid_values.cpp
  exchange/bidxml/price_analysis.cpp
  exchange/bidxml/xml_tree.cpp
  exchange/spreadsheet/import_grid.cpp
  exchange/spreadsheet/sheet_import.cpp
  exchange/tender/tender_file.cpp
  libraries/command_hooks.cpp
  libraries/conversion_editor.cpp
  libraries/handbooks.cpp
  libraries/quota_merge.cpp
  libraries/symbols.cpp
  prices/command_hooks.cpp
  prices/library_search.cpp
  prices/material_picker.cpp
  prices/price_file_view.cpp
  prices/price_wizard.cpp
  prices/price_wizard_list.cpp
  prices/quota_audit.cpp
  prices/transport_costs.cpp
  prices/utility_prices.cpp
  prices/weighted_prices.cpp
  project/project_settings.cpp
  project/unit_properties.cpp
  reports/bill_printing.cpp
  reports/page_settings.cpp
  reports/report_bar.cpp
  reports/report_catalogue.cpp
  reports/row_selection.cpp
  sheet/column_visibility.cpp
  sheet/command_hooks.cpp
  sheet/grid_keys.cpp
  sheet/library_items.cpp
  sheet/library_trees.cpp
  sheet/row_order.cpp
  sheet/user_library.cpp
  tools/command_hooks.cpp
  tools/designfees/design_fees.cpp
  tools/generators/generated_rows.cpp
  tools/generators/item_generators.cpp
  tools/generators/site_transport.cpp
  tools/progress/item_periods.cpp
  tools/progress/period_cost.cpp)
