#!/bin/sh
# Builds the Debian package in the given build folder, unpacks it into a scratch folder, starts the
# unpacked program on a pseudo-terminal to see the form appear, and renders the manual page with
# warnings as errors.
set -eu
build=${1:-build/release}
repo=$(cd "$(dirname "$0")/.." && pwd)

(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/stikwell_*.deb | head -n 1)
echo "package: $package"
dpkg-deb --info "$package" | sed -n 's/^ *\(Package\|Version\|Depends\|Installed-Size\):/  &/p'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$package" "$scratch"
test -x "$scratch/usr/bin/stikwell"
test -f "$scratch/usr/share/man/man1/stikwell.1"

STIKWELL_UNDER_TEST="$scratch/usr/bin/stikwell" "$build/tests/installed_program_test"

warnings=$(groff -man -ww -z "$scratch/usr/share/man/man1/stikwell.1" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "the manual page has warnings"
  exit 1
fi
echo "manual page: clean"
