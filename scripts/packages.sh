# Sourced by ./run, ./test and scripts/install.sh: installs the Debian packages given as arguments
# that are missing, with apt-get, through sudo when not root.
install_missing_packages() {
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=""
  else
    as_root="sudo"
  fi
  $as_root apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
}

# What building the program needs.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config libncurses-dev ncurses-base libtomlplusplus-dev \
libcsv-dev libcups2-dev libcairo2-dev nettle-dev fonts-dejavu-core"

# What building the Debian package (dpkg-buildpackage, without its tests) needs on top of the
# build.
PACKAGE_PACKAGES="dpkg-dev debhelper build-essential"

# What the tests, benchmarks, fuzzers, manual page and the package check need on top of both.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev \
python3 ncurses-term groff-base file clang-tidy clang-format lintian bash git \
cups-daemon cups-client poppler-utils printer-driver-dymo cups-filters ghostscript unicode-data \
printer-driver-ptouch cups-core-drivers"
