#!/bin/sh
# Builds the program the way the README's Install section does, with the test tools' packages
# hidden from CMake, makes the Debian package from it and checks it: lintian without an error or
# a warning, the files a user gets (program, gzipped manual page, changelog, copyright, bash
# completion), the unpacked program on a pseudo-terminal, and the manual page rendered with
# warnings as errors. The argument is a build folder with the tests (for the pty check).
set -eu
tests_build=${1:-build/release}
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

# The program preset must not need GoogleTest, Google Benchmark or libvterm.
build=build/package-check
cmake --preset program -B "$build" --no-warn-unused-cli \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$build" >/dev/null
rm -f "$build"/stikwell_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1)
package=$(ls "$build"/stikwell_*.deb | head -n 1)
echo "package: $package"
dpkg-deb --info "$package" | sed -n 's/^ *\(Package\|Version\|Maintainer\|Depends\|Installed-Size\):/  &/p'

# Lintian: informational tags are listed, errors and warnings fail the check.
lintian_log="$build/lintian.log"
lintian --info "$package" >"$lintian_log" 2>&1 || true
grep -E '^[EWI]: ' "$lintian_log" | sed 's/^/  /' || true
if grep -qE '^[EW]: ' "$lintian_log"; then
  echo "lintian reports errors or warnings"
  exit 1
fi
echo "lintian: no errors, no warnings"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$package" "$scratch"
for file in usr/bin/stikwell usr/share/man/man1/stikwell.1.gz usr/share/doc/stikwell/copyright \
  usr/share/doc/stikwell/changelog.gz usr/share/doc/stikwell/examples/printers.toml \
  usr/share/bash-completion/completions/stikwell; do
  if [ ! -f "$scratch/$file" ]; then
    echo "the package lacks $file"
    exit 1
  fi
done
gzip -t "$scratch/usr/share/man/man1/stikwell.1.gz"
bash "$repo/tests/completion/completion_test.sh" "$scratch/usr/share/bash-completion/completions/stikwell"
echo "files: program, manual page (gzip), changelog, copyright, bash completion"

STIKWELL_UNDER_TEST="$scratch/usr/bin/stikwell" "$tests_build/tests/installed_program_test"

warnings=$(zcat "$scratch/usr/share/man/man1/stikwell.1.gz" | groff -man -ww -z 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "the manual page has warnings"
  exit 1
fi
echo "manual page: clean"
