#!/usr/bin/env bash
# The README's quick start runs as written: each velmarine-cli line of its
# "Quick start" block, in a home folder whose ~/c64 holds the sample disks,
# exits 0 (the window's line aside).
#   readme_examples_test.sh README VELMARINE_CLI WORK_DIR CORPUS_DIR
# Exits 77 (skipped) without the sample disks.
set -euo pipefail
readme=$1
cli=$2
work=$3
corpus=$4
fail() { echo "FAILED: $*" >&2; exit 1; }
[ -d "$corpus/d64" ] || { echo "skipped: the sample disks are missing at $corpus/d64"; exit 77; }

commands=$(sed -n '/^## Quick start/,/^## [^Q]/p' "$readme" | sed -n 's/^    \(velmarine-cli .*\)$/\1/p')
# And the examples of "Inside the disks", over the same sample disks.
inside=$(sed -n '/^## Inside the disks/,/^## [^I]/p' "$readme" | sed -n 's/^    \(velmarine-cli .*\)$/\1/p')
[ "$(grep -c . <<<"$inside")" -ge 4 ] || fail "the README's inside-the-disks examples are these: $inside"
commands=$(printf '%s\n%s' "$commands" "$inside")
[ "$(grep -c . <<<"$commands")" -ge 4 ] || fail "the README's quick start has these commands: $commands"

rm -rf "$work"
mkdir -p "$work/home/c64" "$work/bin"
cp "$corpus"/d64/*.d64 "$work/home/c64/"
ln -s "$(realpath "$cli")" "$work/bin/velmarine-cli"
while IFS= read -r command; do
  echo "\$ $command"
  (cd "$work/home" && env -u XDG_DATA_HOME HOME="$work/home" PATH="$work/bin:$PATH" bash -c "$command" \
    >"$work/out" 2>"$work/err") || { cat "$work/err"; fail "$command"; }
  head -3 "$work/out"
done <<<"$commands"
[ -s "$work/home/collection.txt" ] && [ -s "$work/home/sleeves.pdf" ] || fail "the export wrote no files"
[ -s "$work/home/note2player.prg" ] && [ -d "$work/home/files/sphere.d64" ] && [ -d "$work/home/pc64" ] ||
  fail "cat and extract wrote no files"
[ -f "$work/home/.local/share/velmarine/catalog.sqlite" ] || fail "no catalogue in ~/.local/share/velmarine"
echo "the quick start's and the inside-the-disks examples' $(grep -c . <<<"$commands") commands ran"
