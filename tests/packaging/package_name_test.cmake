# The archives cpack makes never take the name of one we publish: for each
# target CMake may build for, the name cpack gives its archives (and the
# checksum file beside them) against the names tools/dist.sh publishes.
#   cmake -DSOURCE_DIR=... -P package_name_test.cmake
include("${SOURCE_DIR}/cmake/package_name.cmake")

# What tools/dist.sh publishes: quorvel-VERSION-linux-ARCH.tar.gz,
# quorvel-VERSION-windows-ARCH.zip, quorvel_VERSION_ARCH.deb, SHA256SUMS.
set(published
    "^quorvel-[0-9][0-9.]*-(linux|windows)-[a-z0-9_]+\\.(tar\\.gz|zip)$|^quorvel_[0-9][0-9.]*_[a-z0-9]+\\.deb$|^SHA256SUMS$"
)
set(failures 0)

# The pattern must catch the names actually published, or it proves nothing.
foreach(name quorvel-1.1.0-linux-x86_64.tar.gz quorvel-1.1.0-linux-arm64.tar.gz
             quorvel-1.1.0-linux-armv7.tar.gz quorvel-1.1.0-linux-s390x.tar.gz
             quorvel-1.1.0-windows-x86_64.zip quorvel-1.1.0-windows-x86.zip quorvel_1.1.0_amd64.deb quorvel_1.1.0_arm64.deb SHA256SUMS)
    if(NOT name MATCHES "${published}")
        message(SEND_ERROR "the pattern misses the published name ${name}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

# Targets as CMake names them on the systems that build them, with the name
# cpack must give: the target in our spelling, then "-local".
set(targets
    "Linux|x86_64|quorvel-1.1.0-linux-x86_64-local"
    "Linux|aarch64|quorvel-1.1.0-linux-arm64-local"
    "Linux|armv7l|quorvel-1.1.0-linux-armv7l-local"
    "Linux|i686|quorvel-1.1.0-linux-i686-local"
    "Linux|ppc64le|quorvel-1.1.0-linux-ppc64le-local"
    "Linux|s390x|quorvel-1.1.0-linux-s390x-local"
    # MinGW's toolchain file and MSVC's host.
    "Windows|x86_64|quorvel-1.1.0-windows-x86_64-local"
    "Windows|AMD64|quorvel-1.1.0-windows-x86_64-local"
    "Windows|i686|quorvel-1.1.0-windows-x86-local"
    "Windows|x86|quorvel-1.1.0-windows-x86-local"
    "Darwin|arm64|quorvel-1.1.0-darwin-arm64-local"
    "FreeBSD|amd64|quorvel-1.1.0-freebsd-x86_64-local")
foreach(row IN LISTS targets)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 system)
    list(GET row 1 processor)
    list(GET row 2 want)
    quorvel_package_file_name(name 1.1.0 "${system}" "${processor}")
    if(NOT name STREQUAL want)
        message(SEND_ERROR "${system} ${processor}: cpack would name its archives ${name}, not ${want}")
        math(EXPR failures "${failures} + 1")
    endif()
    foreach(file "${name}.tar.gz" "${name}.zip" "${name}.tar.gz.sha256" "${name}.zip.sha256")
        if(file MATCHES "${published}")
            message(SEND_ERROR "${system} ${processor}: cpack makes ${file}, a published name")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} failure(s)")
endif()
