# Static little-endian 64-bit POWER Linux executable against musl; see
# musl.cmake.
set(QUORVEL_MUSL_PROCESSOR ppc64le)
set(QUORVEL_MUSL_TRIPLE powerpc64le-linux-musl)
set(QUORVEL_MUSL_FOLDER powerpc64le-linux-musl)
set(QUORVEL_MUSL_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
