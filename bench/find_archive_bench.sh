#!/usr/bin/env bash
# find against list over the same disks of one zip named out of the
# archive's order (an @list shuffled, and one in reverse), in the same run;
# prints both times and their ratio (the goal: find at most 1.5 times list).
#
#   bench/find_archive_bench.sh [path/to/velmarine-cli] [disks] [pattern]
#
# Uses the release build by default, 1,000 disks and the pattern '*' (every
# entry printed), with the sample disks of ../shared/corpus/d64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-"$root/build/release/src/cli/velmarine-cli"}
count=${2:-1000}
pattern=${3:-'*'}
corpus="$root/../shared/corpus/d64"
[ -x "$cli" ] || { echo "no velmarine-cli at $cli (build the release first)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no sample disks in $corpus" >&2; exit 2; }
command -v zip >/dev/null && command -v zipinfo >/dev/null || { echo "needs zip and zipinfo" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t disks < <(ls "$corpus"/*.d64 | sort)

seconds() {  # runs the command line, prints the wall time in seconds
  local start end
  start=$(date +%s.%N)
  bash -c "$1" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

compare() {  # name, list of disks
  local listed found
  "$cli" list "@$2" > /dev/null 2>&1 || true  # warm the page cache
  listed=$(seconds "'$cli' list '@$2'")
  found=$(seconds "'$cli' find '$pattern' '@$2'")
  printf '%s: list %.2f s, find %.2f s, find/list %.2f\n' "$1" "$listed" "$found" \
    "$(echo "$found / $listed" | bc -l)"
}

mkdir -p "$work/many"
for i in $(seq 1 "$count"); do ln "${disks[$((i % ${#disks[@]}))]}" "$work/many/disk$i.d64"; done
(cd "$work/many" && ls | sort | zip -q -@ "$work/many.zip")
zipinfo -1 "$work/many.zip" | sed "s|^|$work/many.zip/|" > "$work/in-order.txt"
shuf --random-source=<(yes) "$work/in-order.txt" > "$work/shuffled.txt"
tac "$work/in-order.txt" > "$work/reversed.txt"
compare "$count disks of a zip, shuffled" "$work/shuffled.txt"
compare "$count disks of a zip, reversed" "$work/reversed.txt"
compare "$count disks of a zip, in order" "$work/in-order.txt"
