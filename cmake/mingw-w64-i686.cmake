# Cross-compiles the 32-bit Windows (x86) executable on Linux; see
# mingw-w64.cmake. It runs on 32-bit Windows and, under WoW64, on 64-bit
# Windows for x64 and ARM.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake ...
# or the `windows-x86` preset. Debian: g++-mingw-w64-i686-posix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
