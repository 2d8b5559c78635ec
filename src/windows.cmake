# Windows only: the UTF-16 entry point, the version information Explorer and
# PowerShell show, and the manifest.

if(MINGW)
    # wmain, entered through the C runtime's wide start-up code, which splits
    # the command line as its narrow one always did.
    target_link_options(quorvel PRIVATE -municode)
    # The oldest Windows the manifest names, Vista (6.0), in the PE header:
    # the loader refuses an executable that asks for a newer one.
    target_link_options(quorvel PRIVATE -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
                        -Wl,--major-os-version,6,--minor-os-version,0)
    # The MinGW runtime brings its own DWARF and a symbol table naming our
    # sources; an optimised build ships without them, as MSVC's would.
    target_link_options(quorvel PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
elseif(MSVC)
    # The manifest comes from quorvel.rc; the linker must not add a second one.
    target_link_options(quorvel PRIVATE /MANIFEST:NO)
endif()

# The manifest names the executable's CPU as Windows does; one that names
# another fails to start with a side-by-side configuration error.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
if(processor MATCHES "^(x86_64|amd64|x64)$")
    set(QUORVEL_MANIFEST_ARCH amd64)
elseif(processor MATCHES "^(i[3-6]86|x86)$")
    set(QUORVEL_MANIFEST_ARCH x86)
elseif(processor MATCHES "^(aarch64|arm64)$")
    set(QUORVEL_MANIFEST_ARCH arm64)
else()
    message(FATAL_ERROR "no manifest architecture for the processor ${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(QUORVEL_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/quorvel.manifest")
configure_file(quorvel.manifest.in "${QUORVEL_MANIFEST}" @ONLY)
configure_file(quorvel.rc.in "${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc" @ONLY)
target_sources(quorvel PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc")
# The resource compiler embeds the manifest's bytes at build time.
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc" PROPERTIES OBJECT_DEPENDS
                                                                              "${QUORVEL_MANIFEST}")
