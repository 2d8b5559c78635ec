#!/usr/bin/env bash
# A packager's build on a machine without GoogleTest or faketime: the plain
# `cmake -S . -B build && cmake --build build` configures and builds, says
# once which tests it leaves out, and ctest runs the tests that are left;
# the folders a packager gives (GNUInstallDirs' and the licence's) are the
# ones `cmake --install` fills. GoogleTest is hidden from CMake, faketime
# from the PATH (every other program stays on it). A packager's build runs
# with CI=true where a hosted CI service runs it, which must change nothing;
# in the project's strict setting (QUORVEL_STRICT=1) the same configure
# must fail instead, naming the tests.
# Usage: plain_build_test.sh
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian package: cmake" cmake ctest

mkdir "$work/bin"
IFS=: read -r -a dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    [ -d "$dir" ] || continue
    for program in "$dir"/*; do
        name=${program##*/}
        [ "$name" = faketime ] && continue
        [ -x "$program" ] && [ ! -e "$work/bin/$name" ] && ln -s "$program" "$work/bin/$name"
    done
done
plain() { PATH=$work/bin CI=true env -u QUORVEL_STRICT "$@"; }

check
plain command -v faketime >/dev/null && fail "faketime is still on the PATH"
check
if ! plain cmake -S "$repo" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_INSTALL_DOCDIR=share/doc/packaged-quorvel -DCMAKE_INSTALL_MANDIR=share/packaged-man \
    -DQUORVEL_INSTALL_LICENSEDIR=share/licenses/quorvel >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    fail "configuring without GoogleTest and faketime"
    finish "plain build"
    exit
fi
check
if ! plain cmake --build "$work/build" --parallel 2 >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    fail "building without GoogleTest and faketime"
fi

# One message names what is left out, every test by name, and CMake adds
# none of its own.
check
said=$(grep -ci -e gtest -e googletest -e faketime "$work/configure.log")
message=$(grep 'Tests left out:' "$work/configure.log")
if [ "$said" != 1 ] || ! grep -q GoogleTest <<<"$message" || ! grep -q faketime <<<"$message"; then
    fail "configure output about the missing tools, wanted one line naming both:
$(grep -i -e gtest -e googletest -e faketime "$work/configure.log")"
fi
faked_clock_tests=(cli doc_examples condition doc_time_zones man_examples zone_instants moved_clock)
for name in "${faked_clock_tests[@]}"; do
    check
    grep -qw "$name" <<<"$message" || fail "the configure message does not name $name: $message"
done

# In the strict setting the configure fails, naming them.
check
if PATH=$work/bin QUORVEL_STRICT=1 cmake -S "$repo" -B "$work/strict-build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/strict-configure.log" 2>&1; then
    fail "with QUORVEL_STRICT=1, the configure without GoogleTest and faketime succeeded"
fi
for name in GoogleTest "${faked_clock_tests[@]}"; do
    check
    grep -qw "$name" "$work/strict-configure.log" ||
        fail "with QUORVEL_STRICT=1, the failed configure does not name $name: $(cat "$work/strict-configure.log")"
done

# The tests left are those that need neither; the others are not there.
plain ctest --test-dir "$work/build" -N >"$work/tests" 2>&1
for name in package_name labels man_page; do
    check
    grep -q "Test *#[0-9]*: $name\$" "$work/tests" || fail "no $name test in the plain build"
done
for name in "${faked_clock_tests[@]}" 'check_window\.' 'hostile_input\.'; do
    check
    grep -q "Test *#[0-9]*: $name" "$work/tests" && fail "the plain build has $name, which needs GoogleTest or faketime"
done

# And they run: the quick offline ones and the label check.
check
plain ctest --test-dir "$work/build" -L unit --no-tests=error >"$work/unit.log" 2>&1 ||
    fail "ctest -L unit in the plain build: $(cat "$work/unit.log")"
check
plain ctest --test-dir "$work/build" -R '^labels$' --no-tests=error >"$work/labels.log" 2>&1 ||
    fail "the labels test in the plain build: $(cat "$work/labels.log")"

# Installed where the packager said, the pages of docs/ beside the README.
doc_pages=()
for page in "$repo"/docs/*.md; do doc_pages+=("docs/$(basename "$page")"); done
check
if DESTDIR=$work/root plain cmake --install "$work/build" --prefix /usr >"$work/install.log" 2>&1; then
    files=$(cd "$work/root" && find . ! -type d | sort)
    want=$(printf '%s\n' ./usr/bin/quorvel ./usr/bin/quorvel-condition \
        ./usr/share/doc/packaged-quorvel/{CHANGELOG.md,README.md} \
        "${doc_pages[@]/#/./usr/share/doc/packaged-quorvel/}" ./usr/share/licenses/quorvel/LICENSE \
        ./usr/share/packaged-man/man1/quorvel-condition.1 ./usr/share/packaged-man/man1/quorvel.1 | sort)
    [ "$files" = "$want" ] || fail "cmake --install with the packager's folders installed:
$files
wanted:
$want"
else
    fail "cmake --install: $(cat "$work/install.log")"
fi

finish "plain build"
