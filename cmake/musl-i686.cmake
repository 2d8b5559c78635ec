# Static 32-bit x86 Linux executable against musl; see musl.cmake. i686 is
# what every 32-bit x86 distribution still running assumes. musl's libc.a
# calls libgcc's 64-bit division (__udivmoddi4).
set(QUORVEL_MUSL_PROCESSOR i686)
set(QUORVEL_MUSL_TRIPLE i686-linux-musl)
set(QUORVEL_MUSL_FOLDER i386-linux-musl)
set(QUORVEL_MUSL_QEMU i386)
set(QUORVEL_MUSL_LIBGCC_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
