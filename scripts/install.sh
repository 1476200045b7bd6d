#!/bin/sh
# Builds Stikwell without its test tools, makes the Debian package and installs it with apt, or,
# given a folder, installs the program, its manual page and its bash completion under that prefix
# without a package. Uses sudo only where the user is not root.
#   scripts/install.sh              the package, installed with apt
#   scripts/install.sh /usr/local   no package: cmake --install into the prefix
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
. scripts/packages.sh
# shellcheck disable=SC2086
install_missing_packages $BUILD_PACKAGES $PACKAGE_PACKAGES

if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi

cmake --preset program >/dev/null
cmake --build --preset program

if [ $# -gt 0 ]; then
  $as_root cmake --install build/program --prefix "$1"
  exit 0
fi

(cd build/program && cpack -G DEB >/dev/null)
package=$(ls "$repo"/build/program/stikwell_*.deb | head -n 1)
echo "package: $package"
# apt reads a local package file only when its name holds a slash.
$as_root apt-get install -y "$package"
