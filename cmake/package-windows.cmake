# What a Windows player downloads, made by `cpack` in the Windows build folder:
# vaksotet-<version>-win64.zip, to unzip and run, and
# vaksotet-<version>-win64.exe, an installer for the current user
# (cmake/windows/NSIS.template.in). Both hold one folder: vaksotet.exe with its
# libraries' DLLs and hangok\ beside it, README.txt, LICENSE.txt and the
# libraries' licences (third-party\). Beside them cpack writes
# vaksotet-<version>-win64-sources.zip, the LGPL libraries' sources.

# The program's resources: its version and publisher, as Explorer's
# Properties and Apps & features show them, and its manifest (the player's own
# rights, UTF-8 as its code page, Windows 10 and 11), compiled by windres.
# The copyright is LICENSE's own line, its holder the publisher.
enable_language(RC)
file(STRINGS LICENSE VAKSOTET_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" VAKSOTET_PUBLISHER "${VAKSOTET_COPYRIGHT}")
if(NOT VAKSOTET_COPYRIGHT OR VAKSOTET_PUBLISHER STREQUAL VAKSOTET_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) <years> <holder>' line for the program's resources")
endif()
set(VAKSOTET_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(VAKSOTET_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(VAKSOTET_MANIFEST ${PROJECT_BINARY_DIR}/vaksotet.manifest)
configure_file(cmake/windows/vaksotet.manifest.in ${VAKSOTET_MANIFEST} @ONLY)
configure_file(cmake/windows/vaksotet.rc.in ${PROJECT_BINARY_DIR}/vaksotet.rc @ONLY)
target_sources(vaksotet PRIVATE ${PROJECT_BINARY_DIR}/vaksotet.rc)
# windres reads the manifest itself: CMake does not see it.
set_source_files_properties(${PROJECT_BINARY_DIR}/vaksotet.rc PROPERTIES OBJECT_DEPENDS ${VAKSOTET_MANIFEST})

# The program finds hangok\ in its own folder.
set(data_from_bin .)
set(data_from_games .)

# The DLLs the program loads, each a library of its own a player may replace
# (they are LGPL): named one by one, so that a missing one stops the package.
set(windows_dlls OpenAL32.dll libsndfile-1.dll libmpg123-0.dll libmp3lame-0.dll)
list(TRANSFORM windows_dlls PREPEND ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ OUTPUT_VARIABLE windows_dll_paths)

# The libraries' licence texts and what each was built from, taken from the
# verified sources by the tool that built them.
set(third_party ${PROJECT_BINARY_DIR}/third-party)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/build-windows --licenses ${third_party}
  RESULT_VARIABLE licenses_status ERROR_VARIABLE licenses_error)
if(NOT licenses_status EQUAL 0)
  message(FATAL_ERROR "tools/build-windows --licenses failed: ${licenses_error}")
endif()
# The LGPL libraries' sources, the very Debian files they were built from,
# with the recipe: a zip of their own beside the packages, not in them. They
# are 4.5 MB of tarballs no player opens: a third again on every download
# and every installed game, for the few who want them, who find them
# published beside the game's zip.
set(lgpl_sources ${PROJECT_BINARY_DIR}/lgpl-sources)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/build-windows --sources ${lgpl_sources}
  RESULT_VARIABLE sources_status ERROR_VARIABLE sources_error)
if(NOT sources_status EQUAL 0)
  message(FATAL_ERROR "tools/build-windows --sources failed: ${sources_error}")
endif()
set(CPACK_VAKSOTET_SOURCES_FOLDER ${lgpl_sources})
set(CPACK_VAKSOTET_SOURCES_NAME vaksotet-${PROJECT_VERSION}-win64-sources)
set(CPACK_VAKSOTET_CMAKE ${CMAKE_COMMAND})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/windows/sources-zip.cmake)

# README.txt: how to play in English first, then the README; LICENSE.txt:
# the game's licence, then what the packages carry of others'.
file(READ README.md VAKSOTET_README)
configure_file(cmake/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY)
file(READ LICENSE VAKSOTET_LICENSE)
string(STRIP "${VAKSOTET_LICENSE}" VAKSOTET_LICENSE)
configure_file(cmake/windows/LICENSE.txt.in ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tools/build-windows ${PROJECT_SOURCE_DIR}/tools/windows/sources.sha256
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md)

install(TARGETS vaksotet RUNTIME DESTINATION .)
install(FILES ${windows_dll_paths} DESTINATION .)
# The DLLs as shipped carry no debugging sections (CPack strips the program).
install(CODE "
  foreach(vaksotet_dll IN ITEMS ${windows_dlls})
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${vaksotet_dll}\"
      RESULT_VARIABLE vaksotet_strip_status)
    if(NOT vaksotet_strip_status EQUAL 0)
      message(FATAL_ERROR \"strip failed on \${vaksotet_dll}: \${vaksotet_strip_status}\")
    endif()
  endforeach()")
install(DIRECTORY hangok/ DESTINATION hangok)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
install(DIRECTORY ${third_party}/ DESTINATION third-party)

# cpack packages the program as built (`cmake --build build-windows --target
# vaksotet` first): it does not build every test program before it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME vaksotet)
set(CPACK_PACKAGE_VENDOR "${VAKSOTET_PUBLISHER}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME vaksotet-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
# The zip unpacks into a folder of its own.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The installer: into %LOCALAPPDATA%\Programs\Vaksotet by default, its own
# template (no administrator rights, a Start menu entry, the settings kept).
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vaksotet)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vaksotet)
set(CPACK_NSIS_PACKAGE_NAME "Vaksötét")
set(CPACK_NSIS_DISPLAY_NAME "Vaksötét")
set(CPACK_NSIS_UNINSTALL_NAME uninstall)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows)
include(CPack)
