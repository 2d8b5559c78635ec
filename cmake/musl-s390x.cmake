# Static IBM Z (s390x, big-endian) Linux executable against musl; see
# musl.cmake. lld cannot link s390x, so GNU ld does (Debian package
# binutils-s390x-linux-gnu).
set(QUORVEL_MUSL_PROCESSOR s390x)
set(QUORVEL_MUSL_TRIPLE s390x-linux-musl)
set(QUORVEL_MUSL_FOLDER s390x-linux-musl)
set(QUORVEL_MUSL_QEMU s390x)
find_program(QUORVEL_S390X_LD NAMES s390x-linux-gnu-ld REQUIRED
             DOC "GNU ld for s390x (Debian package binutils-s390x-linux-gnu)")
set(QUORVEL_MUSL_LINKER ${QUORVEL_S390X_LD})
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
