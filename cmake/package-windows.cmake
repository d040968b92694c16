# What a Windows player downloads, made by `cpack` in the Windows build folder:
# vaksotet-<version>-win64.zip, to unzip and run, and
# vaksotet-<version>-win64.exe, an installer for the current user
# (cmake/windows/NSIS.template.in). Both hold one folder: vaksotet.exe with its
# libraries' DLLs and hangok\ beside it, README.txt, LICENSE.txt and the
# libraries' licences (third-party\).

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
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tools/build-windows ${PROJECT_SOURCE_DIR}/tools/windows/sources.sha256)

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
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(DIRECTORY ${third_party}/ DESTINATION third-party)

# cpack packages the program as built (`cmake --build build-windows --target
# vaksotet` first): it does not build every test program before it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME vaksotet)
set(CPACK_PACKAGE_VENDOR "Vaksötét")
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
