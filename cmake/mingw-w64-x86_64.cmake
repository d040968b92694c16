# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (GCC with POSIX threads, so std::thread works).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVAKSOTET_WINDOWS_PREFIXES="<prefix>;<prefix>" ...
# VAKSOTET_WINDOWS_PREFIXES lists the install prefixes of the Windows libraries tools/build-windows built:
# packages are looked up there and in the toolchain's own tree, never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VAKSOTET_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VAKSOTET_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VAKSOTET_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VAKSOTET_MINGW_HOST}-windres)

# try_compile projects re-read this file: hand them the prefixes too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VAKSOTET_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${VAKSOTET_MINGW_HOST} ${VAKSOTET_WINDOWS_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${VAKSOTET_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the libraries' Windows .pc files only, never the build machine's.
set(pkg_config_dirs "")
foreach(prefix IN LISTS VAKSOTET_WINDOWS_PREFIXES)
  list(APPEND pkg_config_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
unset(pkg_config_dirs)
