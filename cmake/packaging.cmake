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

if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME package_name COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" -P
                                       "${PROJECT_SOURCE_DIR}/tests/package_name_test.cmake")
    set_tests_properties(package_name PROPERTIES LABELS unit)
endif()

if(BUILD_TESTING AND UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME packages COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package_test.sh"
                                   "${PROJECT_BINARY_DIR}" "${CMAKE_CPACK_COMMAND}")
    set_tests_properties(packages PROPERTIES SKIP_RETURN_CODE 77 LABELS package)
    # The Debian package, built by tools/build-deb.sh in a folder of this tree.
    add_test(NAME deb COMMAND bash "${PROJECT_SOURCE_DIR}/tests/deb_test.sh")
    set_tests_properties(deb PROPERTIES SKIP_RETURN_CODE 77 LABELS package RESOURCE_LOCK deb_build
                                        ENVIRONMENT "QUORVEL_DEB_BUILD_DIR=${PROJECT_BINARY_DIR}/deb")
    # Two builds of it from copies of the sources in different folders.
    add_test(NAME deb_reproducible COMMAND bash "${PROJECT_SOURCE_DIR}/tests/deb_reproducible_test.sh")
    set_tests_properties(deb_reproducible PROPERTIES SKIP_RETURN_CODE 77 LABELS package)
    # This tree installed into scratch folders: the files, and the crontab
    # line and systemd units of the documents run or verified there.
    add_test(NAME install COMMAND bash "${PROJECT_SOURCE_DIR}/tests/install_test.sh"
                                  "${PROJECT_BINARY_DIR}")
    add_test(NAME systemd_units COMMAND bash "${PROJECT_SOURCE_DIR}/tests/systemd_units_test.sh"
                                        "${PROJECT_BINARY_DIR}")
    set_tests_properties(install systemd_units PROPERTIES SKIP_RETURN_CODE 77 LABELS package)
    # A packager's plain build on a machine without GoogleTest or faketime.
    add_test(NAME plain_build COMMAND bash "${PROJECT_SOURCE_DIR}/tests/plain_build_test.sh")
    set_tests_properties(plain_build PROPERTIES SKIP_RETURN_CODE 77 LABELS package TIMEOUT 600)
endif()
