# The name of the archives `cpack` makes of a build tree: the project, the
# version and the target, like the names of the archives we publish, then
# "-local", which none of those has. The published archives come from
# tools/dist.sh alone, built by the release presets; `cpack` packs whatever
# a build tree holds (any compiler, any C library, the install layout), so
# it must never take one of their names.
#   quorvel_package_file_name(OUT VERSION SYSTEM PROCESSOR)
# SYSTEM and PROCESSOR as CMake names the target (Linux, Windows, Darwin;
# x86_64, AMD64, aarch64, arm64, ...): the system in lower case, and one
# name per architecture whatever the toolchain calls it.
function(quorvel_package_file_name out version system processor)
    string(TOLOWER "${system}" system)
    string(TOLOWER "${processor}" arch)
    if(arch MATCHES "^(aarch64|arm64)$")
        set(arch arm64)
    elseif(arch MATCHES "^(amd64|x64|x86_64)$")
        set(arch x86_64)
    elseif(system STREQUAL "windows" AND arch MATCHES "^(i[3-6]86|x86)$")
        # 32-bit Windows is x86, as Windows itself names it.
        set(arch x86)
    endif()
    set(${out} "quorvel-${version}-${system}-${arch}-local" PARENT_SCOPE)
endfunction()
