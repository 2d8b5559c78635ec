# Fully static Linux executables against musl, with clang and lld, from
# Debian's packages: clang, lld, musl-dev (musl-dev:arm64 for aarch64, after
# `dpkg --add-architecture arm64`), and qemu-user to run the aarch64 tests.
# Included by musl-x86_64.cmake and musl-aarch64.cmake, which set
# QUORVEL_MUSL_ARCH; used through the linux-x86_64 and linux-arm64 presets.
#
# There is no C++ standard library for musl here, so the program is compiled
# without one: no standard include paths but musl's, no exceptions, no RTTI,
# and linked by hand from musl's start files and libc.a.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_MUSL_ARCH})

set(QUORVEL_MUSL_TRIPLE ${QUORVEL_MUSL_ARCH}-linux-musl)
set(QUORVEL_MUSL_INCLUDE /usr/include/${QUORVEL_MUSL_TRIPLE})
set(QUORVEL_MUSL_LIB /usr/lib/${QUORVEL_MUSL_TRIPLE})
if(NOT EXISTS ${QUORVEL_MUSL_LIB}/libc.a)
    message(FATAL_ERROR "musl for ${QUORVEL_MUSL_ARCH} is not installed: no ${QUORVEL_MUSL_LIB}/libc.a "
                        "(Debian package musl-dev, or musl-dev:arm64 for aarch64)")
endif()

find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET ${QUORVEL_MUSL_TRIPLE})

# Unwind tables only serve exceptions and debuggers; neither is shipped.
string(CONCAT CMAKE_CXX_FLAGS_INIT
       "-nostdinc -isystem ${QUORVEL_MUSL_INCLUDE} -fno-exceptions -fno-rtti "
       "-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pie")
# -O2 measured best: as few instructions per run as -O3, a smaller file;
# -Os and -Oz save 2 KB for 7 and 19 per cent more instructions.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
# The link line is written out whole, so that flags added by a user
# (CMAKE_EXE_LINKER_FLAGS) come on top of it instead of replacing it: musl's
# start files and libc.a, nothing of the host's, no build id, so that the
# bytes depend on the sources alone, and stripped. The compile flags reach
# the link line too, where -nostdinc means nothing.
string(CONCAT CMAKE_CXX_LINK_EXECUTABLE
       "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> -fuse-ld=lld -nostdlib -static "
       "-Wl,--build-id=none -s -Wno-unused-command-line-argument <LINK_FLAGS> "
       "${QUORVEL_MUSL_LIB}/crt1.o ${QUORVEL_MUSL_LIB}/crti.o <OBJECTS> -o <TARGET> "
       "<LINK_LIBRARIES> ${QUORVEL_MUSL_LIB}/libc.a ${QUORVEL_MUSL_LIB}/crtn.o")

# Tests of a foreign executable run it under user-mode emulation.
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL QUORVEL_MUSL_ARCH)
    find_program(QUORVEL_QEMU NAMES qemu-${QUORVEL_MUSL_ARCH} qemu-${QUORVEL_MUSL_ARCH}-static
                 DOC "qemu-user, to run the ${QUORVEL_MUSL_ARCH} tests")
    if(QUORVEL_QEMU)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU})
    endif()
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
