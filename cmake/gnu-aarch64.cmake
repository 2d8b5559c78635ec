# Cross-compiles for arm64 Linux against Debian's arm64 GNU C library, with
# the GNU toolchain of crossbuild-essential-arm64 (aarch64-linux-gnu-g++):
# the arm64 Debian package, built by tools/build-deb.sh --arch arm64.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/gnu-aarch64.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(QUORVEL_GNU_TRIPLE aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVEL_GNU_TRIPLE}-g++ REQUIRED)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_GNU_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the executable under qemu-user with the target's C library.
find_program(QUORVEL_QEMU NAMES qemu-aarch64 qemu-aarch64-static
             DOC "qemu-user, to run the aarch64 tests")
if(QUORVEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU} -L /usr/${QUORVEL_GNU_TRIPLE})
endif()
