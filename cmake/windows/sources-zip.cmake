# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): the
# LGPL libraries' sources, as tools/build-windows --sources laid them out,
# zipped beside the packages into vaksotet-<version>-win64-sources.zip, one
# folder of that name inside.
# The packages are still in cpack's staging folder then: the zip goes where
# they go next (the build folder, or cpack -B's).
if(NOT CPACK_PACKAGE_DIRECTORY)
  message(FATAL_ERROR "sources-zip.cmake: CPACK_PACKAGE_DIRECTORY is not set")
endif()
set(vaksotet_where "${CPACK_PACKAGE_DIRECTORY}")
set(vaksotet_name "${CPACK_VAKSOTET_SOURCES_NAME}")
set(vaksotet_stage "${vaksotet_where}/_CPack_Packages/sources")
file(REMOVE_RECURSE "${vaksotet_stage}")
file(MAKE_DIRECTORY "${vaksotet_stage}")
file(COPY "${CPACK_VAKSOTET_SOURCES_FOLDER}/" DESTINATION "${vaksotet_stage}/${vaksotet_name}")
execute_process(
  COMMAND "${CPACK_VAKSOTET_CMAKE}" -E tar cf "${vaksotet_where}/${vaksotet_name}.zip.part" --format=zip "${vaksotet_name}"
  WORKING_DIRECTORY "${vaksotet_stage}" RESULT_VARIABLE vaksotet_status)
if(NOT vaksotet_status EQUAL 0)
  message(FATAL_ERROR "cannot zip the libraries' sources: ${vaksotet_status}")
endif()
file(RENAME "${vaksotet_where}/${vaksotet_name}.zip.part" "${vaksotet_where}/${vaksotet_name}.zip")
file(REMOVE_RECURSE "${vaksotet_stage}")
message(STATUS "CPack: - the libraries' sources: ${vaksotet_where}/${vaksotet_name}.zip")
