# Release executables whose bytes depend on the sources alone: no source or
# build folder names in them, so that one commit built in two places gives
# the same file.
option(QUORVEL_REPRODUCIBLE "Keep build paths out of the executable (release artifacts)" OFF)

if(QUORVEL_REPRODUCIBLE AND NOT MSVC)
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
    # The PE header's time stamp would be the moment of the link.
    if(MINGW)
        add_link_options(-Wl,--no-insert-timestamp)
    endif()
endif()
