#!/bin/bash
# The bash completion: each row is the words of a command line, the last one being completed
# (`_` stands for an empty word after a blank), and the words completion must offer, in order.
set -u
# Arguments: the completion file, and optionally the program whose options it must offer.
source "$1"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/shipping.toml" "$scratch/labels.png" "$scratch/labels.PDF"
mkdir "$scratch/lab"
printf '\xEF\xBB\xBF"First Name";Street;Street 2;City\r\nJo;1 Main St;;Town\r\n' >"$scratch/export.csv"

failures=0
while IFS='|' read -r line expected; do
  [[ -z $line || $line == '#'* ]] && continue
  line=${line%"${line##*[![:space:]]}"}
  expected=${expected//@SCRATCH@/$scratch}
  read -r -a COMP_WORDS <<<"${line//@SCRATCH@/$scratch}"
  [[ ${COMP_WORDS[-1]} == _ ]] && COMP_WORDS[-1]=''
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _stikwell
  got="${COMPREPLY[*]}"
  if [[ $got != "$expected" ]]; then
    echo "for '$line': expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
done <<'ROWS'
# command line                        | offered
stikwell --po                         |--port
stikwell --pri                        |--print --printers
stikwell --pre                        |--preview
stikwell --printers @SCRATCH@/sh      |@SCRATCH@/shipping.toml
stikwell --line                       |--line1 --line2 --line3 --line4 --line5
stikwell --ver                        |--version
stikwell --port _                     |LPT1 LPT2 LPT3
stikwell -P _                         |LPT1 LPT2 LPT3
stikwell --port lpt                   |LPT1 LPT2 LPT3
stikwell --port LPT2                  |LPT2
stikwell --charset _                  |ascii cp437
stikwell --charset c                  |cp437
stikwell --port = _                   |LPT1 LPT2 LPT3
stikwell --charset = c                |cp437
stikwell -s _                         |1 2 3 4 5 6 7 8 9
stikwell --amount _                   |
stikwell --line3 A                    |
stikwell --print @SCRATCH@/ship       |@SCRATCH@/shipping.toml
stikwell --list @SCRATCH@/sh          |@SCRATCH@/shipping.toml
stikwell --preview @SCRATCH@/         |@SCRATCH@/lab @SCRATCH@/labels.png @SCRATCH@/labels.PDF
stikwell --preview x.png --port _     |LPT1 LPT2 LPT3
stikwell --preview x.pdf -l @SCRATCH@/export.csv --line5 {Ci |{City}
stikwell --delimiter _                |, ; | tab
stikwell --encoding CP12              |cp1252
stikwell --records _                  |
stikwell -pl @SCRATCH@/export.csv --line1 {St |{Street} {Street\ 2}
stikwell --list=@SCRATCH@/export.csv --line2 x{f |x{First\ Name}
stikwell -p --list @SCRATCH@/export.csv --line1 A |
stikwell --line1 {S                   |
ROWS

# Given the program, the long options offered are exactly those its --help lists.
if [[ $# -gt 1 ]]; then
  listed=$("$2" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' | sort | xargs)
  COMP_WORDS=(stikwell --)
  COMP_CWORD=1
  _stikwell
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ $listed != "$offered" ]]; then
    echo "--help lists '$listed' but completion offers '$offered'"
    failures=$((failures + 1))
  fi
fi

exit $((failures > 0))
