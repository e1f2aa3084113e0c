#!/bin/sh
# Checks that calls run one way at link level: every symbol that an object of
# a floor's library uses is defined on that floor or below it. A header
# declared below with its body above passes the include check but not this.
#   tools/check_floor_symbols.sh NM FLOOR=LIBRARY ...   (floors lowest first)
# Fails naming each use of a symbol that only a higher floor defines.
set -eu
nm=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# defs: "rank symbol" for every symbol a floor defines; uses: "rank object
# symbol" for every symbol an object leaves undefined.
rank=0
names=""
for pair in "$@"; do
  floor=${pair%%=*}
  library=${pair#*=}
  names="$names $floor"
  "$nm" -P --defined-only "$library" 2>/dev/null |
    awk -v r="$rank" 'NF >= 2 && $2 != "U" && $1 !~ /:$/ { print r, $1 }' >> "$work/defs"
  "$nm" -A -P -u "$library" 2>/dev/null |
    awk -v r="$rank" '{ object = $1; sub(/:$/, "", object); sub(/^.*\[/, "", object); sub(/\]$/, "", object);
                        print r, object, $2 }' >> "$work/uses"
  rank=$((rank + 1))
done

# The lowest floor that defines each symbol; a use below it reaches up.
status=0
awk -v names="$names" '
  BEGIN { split(names, floor, " ") }
  FILENAME == ARGV[1] { if (!($2 in lowest) || $1 < lowest[$2]) lowest[$2] = $1; next }
  ($3 in lowest) && lowest[$3] > $1 {
    printf "%s (%s) uses %s, defined only on %s\n", $2, floor[$1 + 1], $3, floor[lowest[$3] + 1]
    found++
  }
  END {
    if (found) { printf "%d symbol use(s) reach a higher floor; floors from the bottom:%s\n", found, names; exit 1 }
    printf "symbol uses of every floor stay on their floor or below:%s\n", names
  }' "$work/defs" "$work/uses" > "$work/report" || status=$?
if command -v c++filt > /dev/null; then c++filt < "$work/report"; else cat "$work/report"; fi
exit $status
