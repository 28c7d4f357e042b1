# Sourced by the benchmark scripts: checks the tool and the sample disks,
# makes a work folder removed at exit, and lists the disks in `disks`.
# Expects `root` and `cli` set; with `needs_zip` set, checks zip and zipinfo.
corpus="$root/../shared/corpus/d64"
[ -x "$cli" ] || { echo "no velmarine-cli at $cli (build the release first)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no sample disks in $corpus" >&2; exit 2; }
if [ -n "${needs_zip:-}" ]; then
  command -v zip >/dev/null && command -v zipinfo >/dev/null || { echo "needs zip and zipinfo" >&2; exit 2; }
fi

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
