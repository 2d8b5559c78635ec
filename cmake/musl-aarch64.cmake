# Static aarch64 Linux executable against musl; see musl.cmake.
set(QUORVEL_MUSL_PROCESSOR aarch64)
set(QUORVEL_MUSL_TRIPLE aarch64-linux-musl)
set(QUORVEL_MUSL_FOLDER aarch64-linux-musl)
set(QUORVEL_MUSL_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
