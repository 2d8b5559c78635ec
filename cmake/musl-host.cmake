# The static musl executable for the architecture of the machine that builds
# it: the toolchain of its release preset, included as it is, so that this
# build and that preset's give the same bytes. Used through the `linux`
# preset, the quick start's build on Linux.
#
# QUORVEL_SHIPPED_PRESET names that preset, for the test that compares the
# two executables.
# The processor as the host names it, then the preset and toolchain file.
set(quorvel_host_targets
    "^(x86_64|amd64|AMD64)$" linux-x86_64 musl-x86_64
    "^(aarch64|arm64)$" linux-arm64 musl-aarch64
    "^armv[78]" linux-armv7 musl-armv7
    "^i[3-6]86$" linux-i686 musl-i686
    "^ppc64le$" linux-ppc64le musl-ppc64le
    "^s390x$" linux-s390x musl-s390x)
while(quorvel_host_targets)
    list(POP_FRONT quorvel_host_targets pattern preset toolchain)
    if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "${pattern}")
        set(QUORVEL_SHIPPED_PRESET ${preset})
        include(${CMAKE_CURRENT_LIST_DIR}/${toolchain}.cmake)
        return()
    endif()
endwhile()
message(FATAL_ERROR "No static executable is built for this ${CMAKE_HOST_SYSTEM_PROCESSOR} "
                    "machine: build the release preset instead.")
