# Cross-compiles a Windows executable on Linux with MinGW-w64, the "posix"
# threads variant. Each target has a small file that sets what differs and
# includes this one; the windows presets use them:
#   CMAKE_SYSTEM_PROCESSOR  the processor, as the triple names it
#   QUORVEL_MINGW_TRIPLE    the toolchain's prefix (x86_64-w64-mingw32, ...)
set(CMAKE_SYSTEM_NAME Windows)

# The -posix names are explicit: the unsuffixed ones follow whichever variant
# the update-alternatives system currently points at.
find_program(CMAKE_C_COMPILER NAMES ${QUORVEL_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVEL_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUORVEL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW-w64 sysroot only, never from the
# build machine; programs (the Wine test helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Smallest code: each executable must stay within 64 KiB with the built-in
# zone table (24 KB of data) in it. -O2 left the x86 one 1 KB short of
# that, -Os gives 55 KB (x64) and 58 KB (x86), for a few hundred
# instructions more in a run that Windows' process start dwarfs.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags for Release builds")
