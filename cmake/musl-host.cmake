# The static musl executable for the architecture of the machine that builds
# it: the toolchain of its release preset, included as it is, so that this
# build and that preset's give the same bytes. Used through the `linux`
# preset, the quick start's build on Linux.
#
# QUORVEL_SHIPPED_PRESET names that preset, for the test that compares the
# two executables.
if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
    set(QUORVEL_SHIPPED_PRESET linux-x86_64)
    include(${CMAKE_CURRENT_LIST_DIR}/musl-x86_64.cmake)
elseif(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(QUORVEL_SHIPPED_PRESET linux-arm64)
    include(${CMAKE_CURRENT_LIST_DIR}/musl-aarch64.cmake)
else()
    message(FATAL_ERROR "The linux preset builds on x86_64 and arm64 machines, not on this "
                        "${CMAKE_HOST_SYSTEM_PROCESSOR} one: build the release preset instead.")
endif()
