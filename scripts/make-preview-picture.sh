#!/bin/sh
# Makes the README's preview picture with the built program: the example shipping form merged
# with the example order list, as LPT2 of the example printers file (a Zebra with 4 x 1 in
# labels) would print them, drawn into doc/preview-zebra-4x1.png. The argument is a build folder
# (default build/release).
set -eu
build=$(cd "${1:-build/release}" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
# The port comes from the printers file, not from the caller's environment.
env -u STIKWELL_LPT1 -u STIKWELL_LPT2 -u STIKWELL_LPT3 "$build/src/stikwell" \
  --printers doc/examples/printers.toml --preview doc/preview-zebra-4x1.png \
  --list doc/examples/orders.csv --header doc/examples/shipping.toml
echo "doc/preview-zebra-4x1.png"
