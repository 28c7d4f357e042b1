#!/usr/bin/env bash
# The outputs beside `list` in one run: `list --json`, `export --png` at 1X and
# at 2X and `export --pdf`, each against `list` of the same 10,000 disks (hard links to the
# sample disks in a temporary folder, given as paths). Prints each command's
# best-of-N wall time and its ratio to `list`.
# Goals: --json at most 2 x list; --png at most 8 x list at 1X, 16 x at 2X;
# --pdf at most 20 x list.
#
#   bench/outputs_vs_list_bench.sh [path/to/velmarine-cli] [runs]
#
# Uses the release build by default and the sample disks of ../shared/corpus/d64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-"$root/build/release/src/cli/velmarine-cli"}
runs=${2:-3}
corpus="$root/../shared/corpus/d64"
[ -x "$cli" ] || { echo "no velmarine-cli at $cli (build the release first)" >&2; exit 2; }
cli=$(realpath "$cli")  # the runs start in the disks' folder
[ -d "$corpus" ] || { echo "no sample disks in $corpus" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t disks < <(ls "$corpus"/*.d64 | sort)
mkdir -p "$work/disks"
for n in $(seq 0 9999); do ln "${disks[$((n % ${#disks[@]}))]}" "$work/disks/disk$n.d64"; done
cd "$work/disks"

# The best wall time of the command over the runs (after one run to warm up),
# in seconds. The output is read through a pipe, as a terminal or a program
# reads it: written to /dev/null, `list`'s output would cost it nothing.
best() {
  local best_time="" start end took
  "$@" | wc -c > /dev/null || { echo "failed: $*" >&2; exit 1; }
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$@" | wc -c > /dev/null || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || (( $(echo "$took < $best_time" | bc -l) )); then best_time=$took; fi
  done
  echo "$best_time"
}

# The export's closing summary goes to standard error: left out. Each run
# writes into a folder of its own, so that no run pays for removing the
# pictures of the one before.
png() {
  local into
  into=$(mktemp -d "$work/png.XXXXXX")
  "$cli" export --png "$into" --scale "$1" ./*.d64 2> /dev/null
}

list=$(best "$cli" list ./*.d64)
json=$(best "$cli" list --json ./*.d64)
png1=$(best png 1)
png2=$(best png 2)
pdf() { "$cli" export --pdf "$work/sleeves.pdf" ./*.d64 2> /dev/null; }
pdf=$(best pdf)
echo "10000 disks, best of $runs runs"
printf '%-22s %8.3f s\n' "list" "$list"
for row in "list --json:$json:2" "export --png (1X):$png1:8" "export --png (2X):$png2:16" "export --pdf:$pdf:20"; do
  IFS=: read -r name seconds goal <<< "$row"
  printf '%-22s %8.3f s  %6.2f x list  (goal <= %s x)\n' "$name" "$seconds" "$(echo "$seconds / $list" | bc -l)" "$goal"
done
