#!/bin/bash
# Installs the Debian 12 packages the build and the tests need, only those that are missing:
# apt is not touched at all when everything is there. Runs apt through sudo when not root.
#   deps.sh           everything (build, tests, printing tests)
#   deps.sh --run     only what building and running the program needs
set -euo pipefail

# python3 runs the icon generator of the build.
RUN_PACKAGES=(cmake g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 wine64 fonts-wine
    python3)
# openbox and tint2 make the window-manager desktop of one end-to-end test; desktop-file-utils
# checks the launchers scripts/install.sh writes.
TEST_PACKAGES=(g++ clang libclang-rt-14-dev googletest libbenchmark-dev xvfb xdotool imagemagick x11-utils
    python3-pytest python3-pil openbox tint2 desktop-file-utils
    cups printer-driver-cups-pdf libcups2:i386 poppler-utils cups-ipp-utils)

packages=("${RUN_PACKAGES[@]}")
if [ "${1:-}" != "--run" ]; then
    packages+=("${TEST_PACKAGES[@]}")
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
fi
# Another apt run (unattended upgrades, a parallel install) may hold the lock for a while.
as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" </dev/null
