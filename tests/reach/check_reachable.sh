#!/bin/sh
# Fails when a function of the program's own sources is reachable only from the tests (or from
# nothing): the program linked again with --gc-sections drops every function that main cannot
# reach, and the linker's map lists what it dropped. Functions of other libraries, and template
# and inline code of the standard library instantiated in our objects, are not ours to judge.
#
# usage: check_reachable.sh MAP_FILE PROGRAM
set -eu
map=$1
program=$2
# An inline function's copies in other objects are dropped too; the one kept is in the program.
kept=$(mktemp)
trap 'rm -f "$kept"' EXIT
nm --defined-only "$program" | awk '{print $3}' | sort -u >"$kept"
# The map's "Discarded input sections" part: each dropped section on a line of its own, followed
# (on the same or the next line) by the object it came from.
unreached=$(awk '
  /^Discarded input sections/ { inside = 1; next }
  /^Memory Configuration/ { inside = 0 }
  !inside { next }
  /^ \.text\./ {
    name = $1; sub(/^\.text\./, "", name)
    file = (NF >= 4) ? $4 : ""
    if (file == "") { getline; file = $3 }
    if (file ~ /libstikwell_[a-z_]+\.a\(/) print name
  }' "$map" | sort -u | comm -23 - "$kept" | c++filt | grep -v -E '^(std::|__gnu_cxx::|toml::|void std::|.* std::|typeinfo|vtable|non-virtual thunk)' |
  grep -v -E '^(unlikely|startup|exit|hot)\.' | sort -u)
if [ -n "$unreached" ]; then
  echo "Functions of the program that the program never calls (only tests, or nothing):"
  echo "$unreached" | sed 's/^/  /'
  exit 1
fi
echo "every function of the program is reachable from its main"
