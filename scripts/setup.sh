#!/usr/bin/env bash
# Installs the Debian packages the project builds with. Safe to run again: packages already
# present are left alone, and apt is only asked when something is missing.
#   scripts/setup.sh          what every build and test needs
#   scripts/setup.sh fuzz     also the compiler runtime the fuzz preset needs
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
          libcli11-dev)
# locales: the locale sources that tests compile a decimal-comma locale from.
packages+=(locales)
# The front end: Qt 6 Widgets and Test (its OpenGL headers come with it), a font for the
# offscreen platform the GUI tests and screenshots run on, and a virtual X server with xauth
# so that the demo can be watched as a real window where no display is at hand.
packages+=(qt6-base-dev fonts-dejavu-core fonts-liberation2 xvfb xauth)
# The installation: go-md2man makes the man pages from the tools' pages in docs/ (a small
# converter, where writing our own would mean a Markdown parser); dpkg-dev's dpkg-shlibdeps and
# file let CPack find the Debian package's library dependencies.
packages+=(go-md2man dpkg-dev file)
# The automation layer across processes: sd-bus of libsystemd (found through pkg-config), the
# session bus daemon and dbus-run-session that the tests start a bus of their own with, and
# gdbus, the outside client the tests reach the tools with.
packages+=(libsystemd-dev pkgconf dbus-daemon dbus-bin libglib2.0-bin)
if [[ "${1:-}" == "fuzz" ]]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
