# Windows only: the UTF-16 entry point.

if(MINGW)
    # wmain, entered through the C runtime's wide start-up code, which splits
    # the command line as its narrow one always did.
    target_link_options(quorvel PRIVATE -municode)
endif()
