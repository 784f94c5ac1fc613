# Cross-compiling for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# (scripts/windows.sh does this). The programs then build against the
# Windows headers of mingw-w64 and run on the system's own USER and GDI.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SELVANE_MINGW_TRIPLE x86_64-w64-mingw32)
# The compilers with POSIX threads, whose C++ library has std::mutex (which
# GoogleTest needs); the programs link it in statically.
set(CMAKE_C_COMPILER ${SELVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SELVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SELVANE_MINGW_TRIPLE}-windres)

# Headers and libraries from the Windows side only; tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SELVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
