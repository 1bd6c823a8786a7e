#!/usr/bin/env bash
# Holds every file of src/ and tools/ to its row of the layer table (docs/architecture.md): what
# the files of each layer may include of emag. emag's own headers are included by their path
# from the top of the tree ("src/pc/machine.h"), so each such include names the layer it reaches
# into; one that names no layer the file's row allows is an error, and so is a quoted include
# by any other path, or a folder that no row covers.
#   scripts/check-layers.sh [ROOT]   (ROOT: the tree to check, this one by default)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

program='src/(driver|data|screen|dosenv|vga|viewer)/'
# What a DOS program has of the machine: interrupts, ports, memory, its run time and console,
# typed calls.
platform='src/pc/(platform|regs|memory|run_time|console|bios_calls|dos_calls)\.h$'

# The rows, most particular folder first: a name, the folder (a pattern of a file's path), and
# what its files may include (a pattern of the included path).
names=() folders=() allowed=()
row() { names+=("$1"); folders+=("$2"); allowed+=("$3"); }
row 'the machine' 'src/pc/' 'src/pc/'
row 'the program' "$program" "$program|$platform"
row 'the utilities' 'src/common/' 'src/common/'
row 'the art importers' 'src/art/' 'src/(art|common)/'
row 'the issue layer' 'src/issue/' "src/(issue|art|common)/|$program"
# Of the program, what the hosts share takes only the value that says what the program shows.
row 'what the hosts share' 'src/host/common/' 'src/(host/common|pc|common)/|src/driver/shown\.h$'
# Each host: what the hosts share and every layer below, never another host.
for dir in src/host/*/; do
  host=$(basename "$dir")
  [ "$host" = common ] && continue
  row "the $host host" "src/host/$host/" \
    "src/host/($host|common)/|src/(pc|common|art|issue)/|$program"
done
row 'the command line' 'src/app/' 'src/'
row 'the tools' 'tools/' "tools/|src/(pc|common|art|issue)/|$program"

status=0
fail() {
  echo "$1"
  status=1
}

row_of() {
  local i
  for i in "${!folders[@]}"; do
    if [[ $1 =~ ^${folders[$i]} ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

files=()
for top in src tools; do
  [ -d "$top" ] || continue
  while IFS= read -r -d '' file; do files+=("$file"); done \
    < <(find "$top" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
for file in "${files[@]}"; do
  i=$(row_of "$file")
  if [ "$i" -lt 0 ]; then
    fail "$file: no row of the layer table covers $(dirname "$file")/"
    continue
  fi
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ $line =~ $include_pattern ]] || continue
    included=${BASH_REMATCH[1]}
    if [[ ! $included =~ ^(src|tools)/ ]]; then
      fail "$file:$number: includes \"$included\", which is no path from the top of the tree"
    elif [[ ! $included =~ ^(${allowed[$i]}) ]]; then
      fail "$file:$number: ${names[$i]} (${folders[$i]}) may not include $included"
    fi
  done <"$file"
done
exit $status
