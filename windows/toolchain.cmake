# Cross-building for 64-bit Windows with Debian's mingw-w64 (make windows, tools/build_windows.sh):
# the posix-threads compilers, whose C++ library has std::thread (the win32-threads ones have
# none). Libraries are looked for in mingw-w64's own folder and in KORVELIN_WINDOWS_PREFIX, where
# make windows builds SDL2 and libpng from Debian's source packages; programs on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVELIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVELIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVELIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVELIN_MINGW}-windres)
# The toolchain is read again for each of CMake's trial compilations, which see only these.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVELIN_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVELIN_MINGW} ${KORVELIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the Windows libraries' .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR}
  "${KORVELIN_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${KORVELIN_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
