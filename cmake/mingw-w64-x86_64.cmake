# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, so
# std::thread and std::mutex work). WMSXQ_WINDOWS_PREFIX is where scripts/windows
# installs the dependencies it builds (Qt, OpenSSL, libpq, libxlsxwriter, zint).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-ranlib CACHE FILEPATH "")

if(NOT WMSXQ_WINDOWS_PREFIX AND DEFINED ENV{WMSXQ_WINDOWS_PREFIX})
  set(WMSXQ_WINDOWS_PREFIX $ENV{WMSXQ_WINDOWS_PREFIX})
endif()
# Try-compile projects see this toolchain too: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WMSXQ_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${WMSXQ_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the Windows prefix's .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${WMSXQ_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# MinGW's zlib goes into the program rather than beside it as zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

# Programs the build runs (tests under ctest) start through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
