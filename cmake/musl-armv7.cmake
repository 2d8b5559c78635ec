# Static 32-bit ARMv7 Linux executable (hard-float, as Raspberry Pi OS and
# Debian armhf) against musl; see musl.cmake. musl's libc.a calls libgcc's
# division helpers (__aeabi_uldivmod).
set(QUORVEL_MUSL_PROCESSOR armv7l)
set(QUORVEL_MUSL_TRIPLE armv7-linux-musleabihf)
set(QUORVEL_MUSL_FOLDER arm-linux-musleabihf)
set(QUORVEL_MUSL_QEMU arm)
set(QUORVEL_MUSL_LIBGCC_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
