#!/usr/bin/env bash
# The files inside the disks, in one run: `extract` of every file of 10,000
# disks against `cat` of the same disk files to /dev/null (the aim is 3 x),
# `check` of them against `extract` (the aim is 2 x), each with its peak
# resident memory; and `cat` of one file of the last disk of a zip of 1,000
# disks against `unzip -p` of the whole zip (one pass over the archive).
# Each extract writes into a fresh folder: removing 100,000 files between runs
# would cost the file system more than the runs.
#
#   bench/inside_bench.sh [path/to/velmarine-cli] [runs]
#
# Uses the release build by default and the sample disks of ../shared/corpus/d64
# (hard links in a temporary folder). Some sample disks hold damaged files:
# extract and check end with status 1 over them, which is not a failure here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-"$root/build/release/src/cli/velmarine-cli"}
runs=${2:-3}
needs_zip=1
source "$root/bench/bench_common.sh"
cli=$(realpath "$cli")

mkdir -p "$work/disks"
for n in $(seq 0 9999); do ln "${disks[$((n % ${#disks[@]}))]}" "$work/disks/disk$n.d64"; done
cd "$work/disks"

# The best wall time of a command line over the runs, after one run to warm up, in seconds.
best() {
  local best_time="" took
  bash -c "$1" > /dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    took=$(seconds "$1")
    if [ -z "$best_time" ] || (( $(echo "$took < $best_time" | bc -l) )); then best_time=$took; fi
  done
  echo "$best_time"
}

# One run of a command line: "wall-seconds peak-MB". Writing 100,000 files
# and removing them costs the file system minutes: each output is made once.
timed() {
  { /usr/bin/time -f '%e %M' bash -c "$1 > /dev/null 2>&1" 2>&1 >/dev/null || true; } | tail -1 |
    awk '{printf "%s %.1f\n", $1, $2 / 1024}'
}

cat_time=$(best "cat ./*.d64 > /dev/null")
read -r extract_time extract_mb < <(timed "'$cli' extract --to '$work/out' ./*.d64")
files=$(find "$work/out" -type f | wc -l)
read -r check_time check_mb < <(timed "'$cli' check ./*.d64")
read -r extract_1000_time extract_1000_mb < <(timed "'$cli' extract --to '$work/out1000' ./disk?.d64 ./disk??.d64 ./disk???.d64")

# A zip of 1,000 disks; the file asked for is on its last disk.
mkdir -p "$work/zip"
(cd "$work/disks" && zip -q -0 "$work/zip/disks.zip" disk?.d64 disk??.d64 disk???.d64)
last=disk999.d64
unzip_time=$(best "unzip -p '$work/zip/disks.zip' > /dev/null")
cat_zip_time=$(best "'$cli' cat --slot 1 '$work/zip/disks.zip/$last' > /dev/null")

echo "10000 disks ($files files written); cat and unzip best of $runs runs, extract and check one run each"
printf '%-34s %8.3f s\n' "cat of the disk files > /dev/null" "$cat_time"
printf '%-34s %8.3f s  %6.2f x cat  (aim <= 3 x)  peak %s MB (%s MB, %s s at 1,000 disks)\n' "extract" \
  "$extract_time" "$(echo "$extract_time / $cat_time" | bc -l)" "$extract_mb" "$extract_1000_mb" "$extract_1000_time"
printf '%-34s %8.3f s  %6.2f x extract  (aim <= 2 x)  peak %s MB\n' "check" "$check_time" \
  "$(echo "$check_time / $extract_time" | bc -l)" "$check_mb"
printf '%-34s %8.3f s\n' "unzip -p of a zip of 1,000 disks" "$unzip_time"
printf '%-34s %8.3f s  %6.2f x unzip -p\n' "cat of a file of its last disk" "$cat_zip_time" \
  "$(echo "$cat_zip_time / $unzip_time" | bc -l)"
