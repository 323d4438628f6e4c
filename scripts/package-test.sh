#!/usr/bin/env bash
# The Debian package as a user gets it, checked from its installed files alone: CPack makes it
# from the default build (scripts/test.sh builds everything it holds), it is unpacked into a
# scratch root, and with PATH holding only the unpacked bin folder and the build folder moved
# away meanwhile, `quorvane --help`, `qvflow init` on the example project the package carries,
# `qvflow forward` and `qvflow compare` on the workspace it made must work. CI runs it after the test suite.
#   scripts/package-test.sh [PRESET]     (default: "default")
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
build=build/$preset
scratch=$(mktemp -d)
away=$build.away-$$

restore() {
    if [[ -d $away ]]; then
        mv "$away" "$build"
    fi
    rm -rf "$scratch"
}
trap restore EXIT

fail() {
    echo "package-test: $*" >&2
    exit 1
}

echo "package-test: making the package (cpack -G DEB in $build)"
if ! (cd "$build" && cpack -G DEB -B "$scratch/package") >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi
deb=$(find "$scratch/package" -maxdepth 1 -name '*.deb')
[[ -f $deb ]] || fail "cpack made no .deb"
echo "package-test: $(basename "$deb"), $(du -h "$deb" | cut -f1)"
depends=$(dpkg-deb --field "$deb" Depends)
echo "package-test: Depends: $depends"
for needed in libc6 libstdc++6 libqt6widgets6 libqt6gui6; do
    [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/quorvane usr/bin/qvflow usr/bin/qvlib usr/bin/qvmdb usr/bin/qvxref \
    usr/libexec/quorvane/ZODEZU usr/libexec/quorvane/DEVEZU usr/libexec/quorvane/libdeltanet.so \
    usr/share/quorvane/boardwright.mdb usr/share/doc/quorvane/manual.md \
    usr/share/doc/quorvane/examples/logic-board/SCH/logic.1 \
    usr/share/applications/quorvane.desktop usr/share/icons/hicolor/scalable/apps/quorvane.svg \
    usr/share/man/man1/qvflow.1.gz usr/share/man/man1/quorvane.1.gz; do
    [[ -f $root/$file ]] || fail "the package has no /$file"
done

# Nothing of the build can be reached while the installed programs run.
mv "$build" "$away"
mkdir -p "$scratch/home"
installed() {
    env -i PATH="$root/usr/bin" HOME="$scratch/home" LANG=C.UTF-8 "$@"
}
step() {
    echo "package-test: $*"
    if ! installed "$@" >"$scratch/out" 2>&1; then
        cat "$scratch/out" >&2
        fail "$1 failed"
    fi
}
step quorvane --help
grep -q "Usage: quorvane" "$scratch/out" || fail "quorvane --help printed no usage"
step qvflow --workspace "$scratch/ws" init \
    --project "$root/usr/share/doc/quorvane/examples/logic-board"
# qvflow starts the workspace's tools as programs of their own on the session bus: each run on a
# bus of its own here, as on a desktop without a session bus there is none to use. The bus
# daemon is the machine's, named in full since PATH holds only the package's programs.
daemon=$(command -v dbus-daemon) || fail "no dbus-daemon on this machine (scripts/setup.sh installs it)"
bus=(/usr/bin/dbus-run-session --dbus-daemon="$daemon" --)
step "${bus[@]}" qvflow --workspace "$scratch/ws" forward --create \
    --library-parts
grep -q "qvflow: forward done" "$scratch/out" || fail "the forward annotation did not finish"
step "${bus[@]}" qvflow --workspace "$scratch/ws" compare
grep -q "No differences found" "$scratch/out" || fail "compare found differences after forward"
echo "package-test: the installed package works from its own files"
