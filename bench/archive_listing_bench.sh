#!/usr/bin/env bash
# Listing disks inside zip files: 1,000 zip files of 10 disks each, listed by
# velmarine-cli, against unzip -p of the same files to /dev/null, in the same run.
#
#   bench/archive_listing_bench.sh [path/to/velmarine-cli]
#
# Uses the release build by default, the sample disks of ../shared/corpus/d64,
# and hyperfine when it is installed (plain timing otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-"$root/build/release/src/cli/velmarine-cli"}
corpus="$root/../shared/corpus/d64"
[ -x "$cli" ] || { echo "no velmarine-cli at $cli (build the release first)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no sample disks in $corpus" >&2; exit 2; }
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "needs zip and unzip" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t disks < <(ls "$corpus"/*.d64 | sort)

# Ten different zip files of ten disks each (in turn through the sample
# disks), copied to 1,000 files.
mkdir -p "$work/zips"
for k in $(seq 0 9); do
  members=()
  for i in $(seq 0 9); do members+=("${disks[$(( (k * 10 + i) % ${#disks[@]} ))]}"); done
  zip -q -j "$work/set$k.zip" "${members[@]}"
done
for n in $(seq 0 999); do cp "$work/set$((n % 10)).zip" "$work/zips/collection$n.zip"; done

disks_listed=$("$cli" list "$work"/zips/*.zip | grep -c ':$')
echo "$(ls "$work/zips" | wc -l) zip files, $(du -sh "$work/zips" | cut -f1), $disks_listed disks listed"

list_cmd="'$cli' list '$work'/zips/*.zip > /dev/null"
unzip_cmd="for f in '$work'/zips/*.zip; do unzip -p \"\$f\" > /dev/null; done"
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs 5 --shell=bash -n "velmarine-cli list" "$list_cmd" -n "unzip -p" "$unzip_cmd"
else
  echo "velmarine-cli list:"; time bash -c "$list_cmd"
  echo "unzip -p:"; time bash -c "$unzip_cmd"
fi
