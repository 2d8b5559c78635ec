# Binary packages: `cpack` in a build tree makes a .tar.gz on Linux and macOS
# and a .zip on Windows, of what `cmake --install` installs: the executable,
# quorvel-condition (not on Windows), the manual page (as text on Windows),
# the README and the licence. They are named apart from the archives we
# publish (package_name.cmake). The Debian package is made by
# tools/build-deb.sh, the way Debian wants it (see debian-fields below).
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Line breaks kept short for the extended description of the .deb.
# Paragraphs are not supported: an empty line would end the Debian field.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Quorvel reads the local clock once, prints one report line and answers\n"
       "through its exit status whether the time lies inside a window given as\n"
       "two times of day, each optionally tied to a day of the week, a day of\n"
       "the month or a date. It is meant for scripts, cron jobs and scheduled\n"
       "tasks.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

include(${CMAKE_CURRENT_LIST_DIR}/package_name.cmake)
quorvel_package_file_name(CPACK_PACKAGE_FILE_NAME "${PROJECT_VERSION}" "${CMAKE_SYSTEM_NAME}"
                          "${CMAKE_SYSTEM_PROCESSOR}")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
endif()

# The fields of the Debian package that come from the project, as
# tools/build-deb.sh reads them: the version and the description in the
# form of debian/control, so the package text has a single source here.
string(REPLACE "\n" "\n " quorvel_long_description "${CPACK_PACKAGE_DESCRIPTION}")
file(WRITE "${PROJECT_BINARY_DIR}/debian-fields"
     "Version: ${PROJECT_VERSION}\n"
     "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
     " ${quorvel_long_description}\n")

# Values reach CPackConfig.cmake exactly as written here.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

# CPack's source package would pack the source folder as it is, build
# trees, dist/ and stray files included. The source release is made from a
# commit by tools/source-tarball.sh; `cpack --config CPackSourceConfig.cmake`
# and the package_source target say so and stop.
file(WRITE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake"
     "message(FATAL_ERROR \"quorvel has no CPack source package: the source release, \"\n"
     "                    \"quorvel-VERSION.tar.gz, is made from a commit by \"\n"
     "                    \"tools/source-tarball.sh OUTDIR (see docs/packaging.md)\")\n")

# Its tests are in tests/packaging/.
