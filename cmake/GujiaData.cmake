# The shipped program-folder content is kept in data/ as reviewable text and
# turned into the files the program reads at build time, in ${GUJIA_DATA_DIR}:
#   a folder NAME.d/ holding *.sql scripts  -> database NAME, scripts run in
#                                              name order in one transaction;
#                                              an error fails the build
#                                              ("-- gujia:include PATH" takes in
#                                              another script, see the tool)
#   any other file                          -> copied as it is
set(GUJIA_DATA_DIR ${CMAKE_BINARY_DIR}/share/gujia)

# gujia_data_tree(SOURCE dir): builds every database and copies every file of
# a source tree into ${GUJIA_DATA_DIR}, under the same relative paths.
function(gujia_data_tree)
  cmake_parse_arguments(ARG "" "SOURCE" "" ${ARGN})
  set(outputs)
  file(GLOB_RECURSE all RELATIVE ${ARG_SOURCE} CONFIGURE_DEPENDS ${ARG_SOURCE}/*)
  set(db_dirs)
  foreach(rel IN LISTS all)
    if(rel STREQUAL "CMakeLists.txt" OR rel MATCHES "(^|/)README\\.md$")
      continue()
    endif()
    if(rel MATCHES "^(.*\\.d)/[^/]+\\.sql$")
      list(APPEND db_dirs ${CMAKE_MATCH_1})
      continue()
    endif()
    set(out ${GUJIA_DATA_DIR}/${rel})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_SOURCE}/${rel} ${out}
      DEPENDS ${ARG_SOURCE}/${rel} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  list(REMOVE_DUPLICATES db_dirs)
  foreach(dir IN LISTS db_dirs)
    string(REGEX REPLACE "\\.d$" "" name ${dir})
    file(GLOB scripts CONFIGURE_DEPENDS ${ARG_SOURCE}/${dir}/*.sql)
    list(SORT scripts)
    # A script may include the scripts of a sibling database folder.
    get_filename_component(parent ${ARG_SOURCE}/${dir} DIRECTORY)
    file(GLOB siblings CONFIGURE_DEPENDS ${parent}/*.d/*.sql)
    set(out ${GUJIA_DATA_DIR}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND gujia_mkdb ${out} ${scripts}
      DEPENDS gujia_mkdb ${scripts} ${siblings} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  set(marker ${GUJIA_DATA_DIR}/.gujia-data)
  add_custom_command(OUTPUT ${marker}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GUJIA_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${marker} VERBATIM)
  add_custom_target(gujia_data ALL DEPENDS ${marker} ${outputs})
endfunction()
