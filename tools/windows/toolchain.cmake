# Cross-compiling the Windows programs (x86_64) with Debian's mingw-w64, the
# POSIX-threads flavour, in which std::thread and std::mutex work.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows/toolchain.cmake [-DFC_WIN_QT_PREFIX=...] ...
# Libraries, headers and CMake packages are looked up only in the mingw
# runtime, in the static libraries tools/windows/setup.sh builds
# (FC_WIN_SYSROOT, which it sets) and in a cross-built Qt (FC_WIN_QT_PREFIX,
# none by default); programs run at build time are the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FC_WIN_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FC_WIN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FC_WIN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FC_WIN_TRIPLE}-windres)

# The toolchain file is read again for every try_compile project, where only
# the variables passed on survive.
if(NOT DEFINED FC_WIN_SYSROOT)
  if(DEFINED ENV{FC_WIN_SYSROOT})
    set(FC_WIN_SYSROOT "$ENV{FC_WIN_SYSROOT}")
  else()
    message(FATAL_ERROR "FC_WIN_SYSROOT is not set: `tools/windows/setup.sh` builds the static libraries "
                        "and prints the folder to pass as -DFC_WIN_SYSROOT=")
  endif()
endif()
if(NOT DEFINED FC_WIN_QT_PREFIX AND DEFINED ENV{FC_WIN_QT_PREFIX})
  set(FC_WIN_QT_PREFIX "$ENV{FC_WIN_QT_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FC_WIN_SYSROOT FC_WIN_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${FC_WIN_TRIPLE} ${FC_WIN_SYSROOT})
if(FC_WIN_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FC_WIN_QT_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${FC_WIN_QT_PREFIX})
  # The cross Qt runs the host's moc, rcc and uic (Debian's Qt of the same
  # version), found through the host's Qt6HostInfo.
  if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
  endif()
  if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files only, never the host's, and links
# the static libraries with their own dependencies (libpng's zlib).
set(ENV{PKG_CONFIG_LIBDIR} "${FC_WIN_SYSROOT}/lib/pkgconfig:${FC_WIN_SYSROOT}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")
set(PKG_CONFIG_ARGN --static CACHE STRING "")

# Test programs run under Wine, in the build's own prefix (ctest, and the
# listing of a test program's tests).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
