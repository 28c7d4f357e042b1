#!/usr/bin/env bash
# Disks named out of an archive's order: velmarine-cli list of an @list naming
# the members of one zip shuffled against the same list in the archive's
# order, in the same run; prints both times and their ratio (the goal: at
# most 2). Two archives:
#   - 5,000 disks, the list shuffled;
#   - 100 disks spread through 100,000 members (the rest small files), the
#     list in reverse.
#
#   bench/archive_order_bench.sh [path/to/velmarine-cli] [disks]
#
# Uses the release build by default and the sample disks of ../shared/corpus/d64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-"$root/build/release/src/cli/velmarine-cli"}
count=${2:-5000}
needs_zip=1
# shellcheck source=bench/bench_common.sh
. "$root/bench/bench_common.sh"

compare() {  # name, in-order list, out-of-order list
  local ordered shuffled
  "$cli" list "@$2" > /dev/null 2>&1 || true  # warm the page cache
  ordered=$(seconds "'$cli' list '@$2'")
  shuffled=$(seconds "'$cli' list '@$3'")
  printf '%s: in order %.2f s, out of order %.2f s, ratio %.2f\n' "$1" "$ordered" "$shuffled" \
    "$(echo "$shuffled / $ordered" | bc -l)"
}

# 1. count disks (hard links to the sample disks), zipped in a shuffled order.
mkdir -p "$work/many"
for i in $(seq 1 "$count"); do ln "${disks[$((i % ${#disks[@]}))]}" "$work/many/disk$i.d64"; done
(cd "$work/many" && ls | shuf | zip -q -@ "$work/many.zip")
zipinfo -1 "$work/many.zip" | sed "s|^|$work/many.zip/|" > "$work/many-in-order.txt"
sort "$work/many-in-order.txt" > "$work/many-sorted.txt"
compare "$count disks of a shuffled zip, sorted list" "$work/many-in-order.txt" "$work/many-sorted.txt"

# 2. 100 disks among 100,000 members, named in reverse.
mkdir -p "$work/big"
(cd "$work/big" && seq 1 99900 | sed 's/$/.txt/' | xargs touch)
for i in $(seq 1 100); do ln "${disks[$((i % ${#disks[@]}))]}" "$work/big/disk$i.d64"; done
(cd "$work/big" && ls | shuf --random-source=<(yes) | zip -q -@ "$work/big.zip")
zipinfo -1 "$work/big.zip" | grep '\.d64$' | sed "s|^|$work/big.zip/|" > "$work/big-in-order.txt"
tac "$work/big-in-order.txt" > "$work/big-reversed.txt"
compare "100 disks of a 100,000-member zip, reversed list" "$work/big-in-order.txt" "$work/big-reversed.txt"
