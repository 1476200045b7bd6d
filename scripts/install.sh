#!/bin/sh
# Installs Stikwell: given a folder, builds it without its test tools and installs the program,
# its manual page, its bash completion and its licence under that prefix with cmake --install, as
# the user running it; without one, builds the Debian package from the source package and
# installs it with apt. sudo is used only to install missing packages (and the package itself)
# when not root; with everything present, a prefix install needs no sudo at all.
#   scripts/install.sh ~/.local      no package, no root: cmake --install into the prefix
#   scripts/install.sh               the Debian package, installed with apt
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -gt 0 ]; then
  if ! mkdir -p "$1" 2>/dev/null || [ ! -w "$1" ]; then
    echo "install.sh: cannot write to $1: choose a folder you own, or run it as root" >&2
    exit 1
  fi
  prefix=$(cd "$1" && pwd)
fi
cd "$repo"
. scripts/packages.sh

if [ $# -gt 0 ]; then
  # shellcheck disable=SC2086
  install_missing_packages $BUILD_PACKAGES
  cmake --preset program >/dev/null
  cmake --build --preset program
  cmake --install build/program --prefix "$prefix"
  case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "Add $prefix/bin to PATH to run stikwell (man then finds its manual page too)." ;;
  esac
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi

# shellcheck disable=SC2086
install_missing_packages $BUILD_PACKAGES $PACKAGE_PACKAGES
# dpkg-buildpackage writes next to the tree it builds, so it builds a copy of this one (without
# its build folders) in a temporary folder; the package's tests are left to ./test.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/stikwell"
tar -C "$repo" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/stikwell" -xf -
log="$scratch/dpkg-buildpackage.log"
if ! (cd "$scratch/stikwell" &&
  DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b -Pnocheck) \
  >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "install.sh: building the package failed" >&2
  exit 1
fi
package=$(ls "$scratch"/stikwell_*.deb)
echo "package: $(basename "$package")"
# apt reads the package as its own unprivileged user: the folder must be open to it.
chmod 755 "$scratch"
$as_root apt-get install -y "$package"
