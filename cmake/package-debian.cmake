# The Linux build: two layouts from one build. `cmake --install` under any
# prefix makes a tree that can be moved: bin/vaksotet, share/vaksotet/hangok.
# The Debian packages put the game where Debian puts games: /usr/games/vaksotet
# and /usr/share/games/vaksotet/hangok. The program finds its recordings from
# its own folder in either layout.
set(tree_bindir ${CMAKE_INSTALL_BINDIR})
set(tree_datadir ${CMAKE_INSTALL_DATADIR}/vaksotet)
set(package_bindir games)
set(package_datadir share/games/vaksotet)

file(RELATIVE_PATH data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/vaksotet)
file(RELATIVE_PATH data_from_games /usr/${package_bindir} /usr/${package_datadir})

# What only the Debian packages carry: the manual page and the changelog
# compressed as Debian wants them (best compression, no time stamp).
set(VAKSOTET_MAINTAINER "Vaksötét maintainers <maintainers@users.noreply.c-seed-8d56a8e2.example>"
  CACHE STRING "The Maintainer of the Debian packages: a name and an e-mail address")
find_program(GZIP gzip REQUIRED)
set(packaged_man ${PROJECT_BINARY_DIR}/packaging/vaksotet.6.gz)
set(packaged_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${packaged_man}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/man/vaksotet.6 > ${packaged_man}
  DEPENDS man/vaksotet.6 VERBATIM)
add_custom_command(OUTPUT ${packaged_changelog}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUT=${packaged_changelog}
    -DPACKAGE=vaksotet -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${VAKSOTET_MAINTAINER}
    -P ${PROJECT_SOURCE_DIR}/packaging/debian-changelog.cmake
  DEPENDS CHANGELOG.md packaging/debian-changelog.cmake VERBATIM)
add_custom_target(vaksotet_package_files ALL DEPENDS ${packaged_man} ${packaged_changelog})

# The installed tree (`cmake --install`): the program, its recordings, the
# manual page, the README and the license.
install(TARGETS vaksotet RUNTIME DESTINATION ${tree_bindir})
install(DIRECTORY hangok/ DESTINATION ${tree_datadir}/hangok)
install(FILES man/vaksotet.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian packages, made by `cpack` in the build folder. They are
# components that `cmake --install` leaves out: the program (vaksotet) and
# its recordings (vaksotet-data, the same on every architecture).
install(TARGETS vaksotet RUNTIME DESTINATION ${package_bindir} COMPONENT program EXCLUDE_FROM_ALL)
# Stripped as Debian strips programs: the compilers' .comment goes too. (Its
# variables are named apart from the components: the install script compares
# the component with quoted names, which old CMake policies take as variables.)
install(CODE "
  set(vaksotet_stripped \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${package_bindir}/vaksotet\")
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\${vaksotet_stripped}\" RESULT_VARIABLE vaksotet_strip_status)
  if(NOT vaksotet_strip_status EQUAL 0)
    message(FATAL_ERROR \"strip failed on \${vaksotet_stripped}: \${vaksotet_strip_status}\")
  endif()" COMPONENT program EXCLUDE_FROM_ALL)
install(FILES ${packaged_man} DESTINATION share/man/man6 COMPONENT program EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION share/doc/vaksotet COMPONENT program EXCLUDE_FROM_ALL)
install(DIRECTORY hangok/ DESTINATION ${package_datadir}/hangok COMPONENT data EXCLUDE_FROM_ALL)
foreach(pair IN ITEMS "program:vaksotet" "data:vaksotet-data")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES packaging/copyright ${packaged_changelog} DESTINATION share/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# `cpack` in the build folder: vaksotet_<version>_<arch>.deb, its libraries
# found by dpkg-shlibdeps, and vaksotet-data_<version>_all.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaksotet)
set(CPACK_PACKAGE_VENDOR "Vaksötét")
set(CPACK_PACKAGE_CONTACT "${VAKSOTET_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vaksotet)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vaksotet)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "vaksotet-data (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "action game for the terminal, played entirely by ear
Spoken Hungarian menus, music, a monster heard at a place in 3D space, a
radar tone, shots and spoken numbers: everything arrives as sound, for
blind and sighted players alike. Headphones make front, back, above and
below audible.")
set(CPACK_DEBIAN_DATA_PACKAGE_NAME vaksotet-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION "recordings of the audio game Vaksötét
The spoken Hungarian menus and numbers, the music and the effects of
Vaksötét, an action game for the terminal played entirely by ear.")
include(CPack)
