# Fully static Linux executables against musl, with clang, from Debian's
# packages: clang, lld, musl-dev (musl-dev:ARCH for a foreign target, after
# `dpkg --add-architecture ARCH`), and qemu-user to run a foreign target's
# tests. Each target has a small file that sets what differs and includes
# this one; the linux-* presets use them:
#   QUORVEL_MUSL_PROCESSOR  the processor, as `uname -m` names it
#   QUORVEL_MUSL_TRIPLE     clang's target
#   QUORVEL_MUSL_FOLDER     musl's folder under /usr/include and /usr/lib
#   QUORVEL_MUSL_QEMU       the qemu-user emulator's name (qemu-NAME)
#   QUORVEL_MUSL_LINKER     -fuse-ld's value (default: lld)
#   QUORVEL_MUSL_LIBGCC_TRIPLE  where musl's libc.a calls the compiler's
#                           helper library (64-bit division on 32-bit CPUs):
#                           the GNU triple of the same CPU, whose GCC
#                           support library (libgcc.a) is linked; the
#                           compiler names the file, whatever GCC version
#                           is installed. -DQUORVEL_MUSL_LIBGCC=FILE names
#                           it instead.
#
# There is no C++ standard library for musl here, so the program is compiled
# without one: no standard include paths but musl's, no exceptions, no RTTI,
# and linked by hand from musl's start files and libc.a.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_MUSL_PROCESSOR})

set(QUORVEL_MUSL_INCLUDE /usr/include/${QUORVEL_MUSL_FOLDER})
set(QUORVEL_MUSL_LIB /usr/lib/${QUORVEL_MUSL_FOLDER})
if(NOT EXISTS ${QUORVEL_MUSL_LIB}/libc.a)
    message(FATAL_ERROR "musl for ${QUORVEL_MUSL_PROCESSOR} is not installed: no "
                        "${QUORVEL_MUSL_LIB}/libc.a (Debian package musl-dev, or musl-dev:ARCH "
                        "for a foreign target)")
endif()
if(NOT QUORVEL_MUSL_LINKER)
    set(QUORVEL_MUSL_LINKER lld)
endif()

find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)

# clang finds a GCC installation by its GNU triple only, not by the musl one,
# and prints the bare file name when it finds none.
if(QUORVEL_MUSL_LIBGCC_TRIPLE AND NOT QUORVEL_MUSL_LIBGCC)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} --target=${QUORVEL_MUSL_LIBGCC_TRIPLE} --rtlib=libgcc
                -print-libgcc-file-name
        OUTPUT_VARIABLE QUORVEL_MUSL_LIBGCC
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT IS_ABSOLUTE "${QUORVEL_MUSL_LIBGCC}" OR NOT EXISTS "${QUORVEL_MUSL_LIBGCC}")
        message(FATAL_ERROR "the compiler's helper library for ${QUORVEL_MUSL_PROCESSOR} is not "
                            "installed: ${CMAKE_CXX_COMPILER} finds no libgcc.a for "
                            "${QUORVEL_MUSL_LIBGCC_TRIPLE} (Debian package libgcc-N-dev:ARCH, N "
                            "the major version of the system's gcc: gcc -dumpversion)")
    endif()
    get_filename_component(QUORVEL_MUSL_LIBGCC "${QUORVEL_MUSL_LIBGCC}" REALPATH)
elseif(QUORVEL_MUSL_LIBGCC AND NOT EXISTS "${QUORVEL_MUSL_LIBGCC}")
    message(FATAL_ERROR "no such file: QUORVEL_MUSL_LIBGCC=${QUORVEL_MUSL_LIBGCC}")
endif()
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
       "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> -fuse-ld=${QUORVEL_MUSL_LINKER} "
       "-nostdlib -static -Wl,--build-id=none -s -Wno-unused-command-line-argument <LINK_FLAGS> "
       "${QUORVEL_MUSL_LIB}/crt1.o ${QUORVEL_MUSL_LIB}/crti.o <OBJECTS> -o <TARGET> "
       "<LINK_LIBRARIES> ${QUORVEL_MUSL_LIB}/libc.a ${QUORVEL_MUSL_LIBGCC} "
       "${QUORVEL_MUSL_LIB}/crtn.o")

# Tests of a foreign executable run it under user-mode emulation.
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL QUORVEL_MUSL_PROCESSOR)
    find_program(QUORVEL_QEMU NAMES qemu-${QUORVEL_MUSL_QEMU} qemu-${QUORVEL_MUSL_QEMU}-static
                 DOC "qemu-user, to run the ${QUORVEL_MUSL_PROCESSOR} tests")
    if(QUORVEL_QEMU)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU})
    endif()
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
