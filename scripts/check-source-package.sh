#!/bin/sh
# Checks the build a packager sees. First a plain configure with GoogleTest and Google Benchmark
# hidden from CMake must need none of the test tools. Then the committed tree, cloned into a
# temporary folder, is built as a Debian source package with dpkg-buildpackage (its unit tests
# run on the way) and checked: lintian without an error or a warning, the files a user gets
# (program, gzipped manual page, changelog, copyright, bash completion), the unpacked program on
# a pseudo-terminal, and the manual page rendered with warnings as errors. The argument is a build
# folder with the tests (for the pty check).
set -eu
tests_build=$(cd "${1:-build/release}" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${STIKWELL_JOBS:-8}

# A plain configure finds no test tool: asking for GoogleTest or Google Benchmark would fail, and
# libvterm must not be looked for.
plain=build/plain-configure
rm -rf "$plain"
cmake -S . -B "$plain" -G Ninja --no-warn-unused-cli \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
if grep -qE '^VTERM' "$plain/CMakeCache.txt"; then
  echo "a plain configure looks for libvterm"
  exit 1
fi
echo "plain configure: no test tools needed"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone --quiet --no-hardlinks "$repo" "$scratch/stikwell"
echo "source package: $(git -C "$scratch/stikwell" log -1 --format='%h %s')"
build_log="$scratch/dpkg-buildpackage.log"
if ! (cd "$scratch/stikwell" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$build_log" 2>&1; then
  tail -n 60 "$build_log"
  echo "dpkg-buildpackage failed"
  exit 1
fi
grep -E '^[0-9]+% tests passed' "$build_log" | sed 's/^/  dh_auto_test: /'
changes=$(ls "$scratch"/stikwell_*.changes)
package=$(ls "$scratch"/stikwell_*.deb)
echo "package: $(basename "$package")"
dpkg-deb --info "$package" | sed -n 's/^ *\(Package\|Version\|Maintainer\|Depends\|Recommends\|Installed-Size\):/  &/p'

# Lintian on everything built (the package and its debug symbols): informational tags are listed,
# errors and warnings fail the check.
lintian_log="$scratch/lintian.log"
lintian_status=0
lintian --fail-on error,warning --info "$changes" >"$lintian_log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$lintian_log" | sed 's/^/  /' || true
if [ "$lintian_status" -ne 0 ]; then
  echo "lintian reports errors or warnings"
  exit 1
fi
echo "lintian: no errors, no warnings"

unpacked="$scratch/unpacked"
dpkg -x "$package" "$unpacked"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for file in usr/bin/stikwell usr/share/man/man1/stikwell.1.gz usr/share/doc/stikwell/copyright \
  usr/share/doc/stikwell/changelog.gz usr/share/doc/stikwell/examples/printers.toml \
  usr/share/bash-completion/completions/stikwell \
  "usr/lib/$multiarch/stikwell/labels.so" "usr/lib/$multiarch/stikwell/cups.so"; do
  if [ ! -f "$unpacked/$file" ]; then
    echo "the package lacks $file"
    exit 1
  fi
done
gzip -t "$unpacked/usr/share/man/man1/stikwell.1.gz"
bash "$repo/tests/completion/completion_test.sh" "$unpacked/usr/share/bash-completion/completions/stikwell"
echo "files: program, modules, manual page (gzip), changelog, copyright, example printers file, bash completion"

# The unpacked program finds its modules beside it, wherever it is unpacked.
"$unpacked/usr/bin/stikwell" --preview "$scratch/preview.png" --line1 "Package check"
[ -s "$scratch/preview.png" ] || { echo "the unpacked program drew no preview"; exit 1; }
echo "modules: found beside the unpacked program"

STIKWELL_UNDER_TEST="$unpacked/usr/bin/stikwell" "$tests_build/tests/installed_program_test"

warnings=$(zcat "$unpacked/usr/share/man/man1/stikwell.1.gz" | groff -man -ww -z 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "the manual page has warnings"
  exit 1
fi
echo "manual page: clean"
