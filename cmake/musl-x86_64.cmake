# Static x86_64 Linux executable against musl; see musl.cmake.
set(QUORVEL_MUSL_PROCESSOR x86_64)
set(QUORVEL_MUSL_TRIPLE x86_64-linux-musl)
set(QUORVEL_MUSL_FOLDER x86_64-linux-musl)
set(QUORVEL_MUSL_QEMU x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
