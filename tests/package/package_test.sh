#!/usr/bin/env bash
# Packs this build as a Debian package, checks it with lintian and the
# desktop validators, unpacks it into a throw-away root and runs what it
# installed: both programs and the bash completion.
#   package_test.sh BUILD_DIR WORK_DIR CORPUS_DIR
# Exits 77 (skipped) naming what is missing.
set -euo pipefail
build=$1
work=$2
corpus=$3

for tool in cpack lintian dpkg-deb appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup installs it)"; exit 77; }
done
[ -f /usr/share/bash-completion/bash_completion ] || { echo "skipped: bash-completion is missing"; exit 77; }

fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/velmarine_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single velmarine_*_amd64.deb in $work"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "velmarine_${version}_amd64.deb" ] || fail "package named $(basename "$deb") for version $version"
echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Depends

# lintian: no errors and no warnings (its notes on running as root aside).
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2) || fail "lintian"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/velmarine usr/bin/velmarine-cli usr/share/applications/velmarine.desktop \
  usr/share/mime/packages/velmarine-d64.xml usr/share/icons/hicolor/scalable/apps/velmarine.svg \
  usr/share/man/man1/velmarine.1.gz usr/share/man/man1/velmarine-cli.1.gz \
  usr/share/bash-completion/completions/velmarine-cli usr/share/doc/velmarine/copyright \
  usr/share/doc/velmarine/README.md usr/share/doc/velmarine/changelog.gz; do
  [ -e "$root/$file" ] || fail "$file is not in the package"
done
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/velmarine.desktop" || fail "desktop-file-validate"

# The installed programs run: the version the package carries, a listing, the window's word without a display.
cli="$root/usr/bin/velmarine-cli"
"$cli" --version | grep -q "v$version " || fail "velmarine-cli --version does not say v$version"
disk="$corpus/d64/lorenz-disk1.d64"
if [ -f "$disk" ]; then
  "$cli" list "$disk" | grep -q 'BLOCKS FREE' || fail "velmarine-cli list $disk"
else
  echo "the sample corpus is missing at $corpus: list not run on a sample disk"
fi
status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/velmarine" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "velmarine without a display exited $status"
grep -q "no display" <<<"$message" || fail "velmarine without a display said: $message"

# The completion loads in bash and offers the commands, then each command's options and values.
complete_words() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _velmarine_cli velmarine-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/velmarine-cli" "$@"
}
[ "$(complete_words velmarine-cli "" | sort | tr '\n' ' ')" = "--help --version catalog export find list " ] ||
  fail "commands offered: $(complete_words velmarine-cli "")"
complete_words velmarine-cli export --ch | grep -qx -- --charset || fail "export --ch is not completed"
[ "$(complete_words velmarine-cli list --charset "" | sort | tr '\n' ' ')" = "lower upper " ] ||
  fail "--charset values offered: $(complete_words velmarine-cli list --charset "")"
echo "package checked: $(basename "$deb")"
