#!/usr/bin/env bash
# Packs this build as its two Debian packages (velmarine-cli, the tool without
# Qt; velmarine, the window), checks them with lintian and the desktop
# validators, unpacks them into a throw-away root and runs what they
# installed: both programs, the manual pages and the bash completion.
#   package_test.sh BUILD_DIR WORK_DIR CORPUS_DIR
# Exits 77 (skipped) naming what is missing.
set -euo pipefail
build=$1
work=$2
corpus=$3

for tool in cpack lintian dpkg-deb appstreamcli desktop-file-validate man apt-cache; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup installs it)"; exit 77; }
done
[ -f /usr/share/bash-completion/bash_completion ] || { echo "skipped: bash-completion is missing"; exit 77; }

fail() { echo "FAILED: $*" >&2; exit 1; }
words() { sort -u | tr '\n' ' '; }

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
[ "$(cd "$work" && ls ./*.deb | words)" = "$(cd "$work" && ls ./velmarine-cli_*_amd64.deb ./velmarine_*_amd64.deb | words)" ] ||
  fail "the packages made: $(ls "$work"/*.deb)"
cli_deb=$(ls "$work"/velmarine-cli_*_amd64.deb)
window_deb=$(ls "$work"/velmarine_*_amd64.deb)
version=$(dpkg-deb -f "$cli_deb" Version)
[ "$(dpkg-deb -f "$window_deb" Version)" = "$version" ] || fail "the two packages have different versions"
for deb in "$cli_deb" "$window_deb"; do
  package=$(dpkg-deb -f "$deb" Package)
  [ "$(basename "$deb")" = "${package}_${version}_amd64.deb" ] || fail "package $package named $(basename "$deb")"
  echo "== $(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
done

# lintian, with the informational and pedantic tags: no error, warning or
# pedantic tag, and no hardening tag of any level (its notes on running as root aside).
lintian --info --pedantic "$cli_deb" "$window_deb" >"$work/lintian.log" 2> >(grep -v 'root privileges' >&2) || true
cat "$work/lintian.log"
! grep -E '^[EWP]: ' "$work/lintian.log" || fail "lintian reports errors, warnings or pedantic tags"
! grep -E '^.: .* hardening-' "$work/lintian.log" || fail "lintian reports hardening tags"

# The tool's package: the tool, its page, its completions and the documents; no Qt, no window.
root="$work/root"
dpkg-deb -x "$cli_deb" "$root"
cli_files=$(dpkg-deb -c "$cli_deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | words)
[ "$cli_files" = "$(words <<'EOF'
usr/bin/velmarine-cli
usr/share/bash-completion/completions/velmarine-cli
usr/share/doc/velmarine-cli/README.md
usr/share/doc/velmarine-cli/changelog.gz
usr/share/doc/velmarine-cli/copyright
usr/share/doc/velmarine-cli/manual.md
usr/share/fish/vendor_completions.d/velmarine-cli.fish
usr/share/man/man1/velmarine-cli.1.gz
usr/share/zsh/vendor-completions/_velmarine-cli
EOF
)" ] || fail "velmarine-cli holds: $cli_files"

# Installing velmarine-cli alone pulls in no Qt library: every package its
# dependencies lead to, as apt resolves them (recommends included).
cli_depends=$(dpkg-deb -f "$cli_deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sed '/^$/d')
[ -n "$cli_depends" ] || fail "velmarine-cli has no dependencies"
pulled=$(apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
  $cli_depends 2>/dev/null | grep -v '^ ' | sort -u)
[ "$(wc -l <<<"$pulled")" -gt 5 ] || fail "apt-cache found too few packages below velmarine-cli: $pulled"
! grep -iE '^(libqt|qt6|qt5|libgtk)' <<<"$pulled" || fail "velmarine-cli pulls in Qt or GTK"
echo "velmarine-cli pulls in $(wc -l <<<"$pulled") packages, none of Qt"

# The window's package: the window, its page, the desktop files and the
# documents; no file of the tool's package.
dpkg-deb -x "$window_deb" "$root"
for file in usr/bin/velmarine usr/share/applications/velmarine.desktop \
  usr/share/mime/packages/velmarine-d64.xml usr/share/icons/hicolor/scalable/apps/velmarine.svg \
  usr/share/man/man1/velmarine.1.gz usr/share/doc/velmarine/copyright \
  usr/share/doc/velmarine/README.md usr/share/doc/velmarine/manual.md usr/share/doc/velmarine/changelog.gz; do
  [ -e "$root/$file" ] || fail "$file is not in the velmarine package"
done
shared=$(comm -12 <(dpkg-deb -c "$cli_deb" | awk '$1 !~ /^d/ {print $6}' | sort) \
  <(dpkg-deb -c "$window_deb" | awk '$1 !~ /^d/ {print $6}' | sort))
[ -z "$shared" ] || fail "both packages hold $shared"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/velmarine.desktop" || fail "desktop-file-validate"

# The metadata names the release the packages are, and the file types the desktop file opens.
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
release=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "${metainfo[0]}")
changelog="$root/usr/share/doc/velmarine/changelog.gz"
changelog_version=$(zcat "$changelog" | sed -n '1s/^velmarine (\([^)]*\)).*/\1/p')
changelog_date=$(date -u -d "$(zcat "$changelog" | sed -n 's/^ -- .*>  //p' | head -1)" +%F)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, the package $version"
[ "$release" = "$version $changelog_date" ] ||
  fail "the metainfo's release is \"$release\", the package $version, the changelog's $changelog_version of $changelog_date"
cmp -s "$changelog" "$root/usr/share/doc/velmarine-cli/changelog.gz" || fail "the two packages' changelogs differ"
metainfo_types=$(sed -n 's/.*<mediatype>\(.*\)<\/mediatype>.*/\1/p' "${metainfo[0]}" | words)
desktop_types=$(sed -n 's/^MimeType=//p' "$root/usr/share/applications/velmarine.desktop" | tr ';' '\n' | sed '/^$/d' | words)
[ -n "$desktop_types" ] && [ "$metainfo_types" = "$desktop_types" ] ||
  fail "the metainfo declares [$metainfo_types], the desktop file [$desktop_types]"

# Each synopsis line of each page renders as a line of its own, beginning with the program.
for page in velmarine velmarine-cli; do
  file="$root/usr/share/man/man1/$page.1.gz"
  wanted=$(zcat "$file" | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' | grep -c "^\.B $page\b" || true)
  shown=$(MANWIDTH=400 man -l "$file" 2>/dev/null | sed -n '/^SYNOPSIS/,/^[A-Z]/p' | sed '1d;$d' | sed '/^ *$/d')
  [ "$wanted" -gt 0 ] && [ "$(wc -l <<<"$shown")" -eq "$wanted" ] || fail "$page(1)'s synopsis shows as:
$shown"
  ! grep -vE "^ +$page( |$)" <<<"$shown" || fail "a $page(1) synopsis line does not begin with $page"
  [ "$(grep -oE "(^| )$page( |$)" <<<"$shown" | wc -l)" -eq "$wanted" ] || fail "two commands on one line of $page(1):
$shown"
done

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
subcommands() { "$cli" "$@" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'; }
help_options() { "$cli" "$@" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | words; }
[ "$(complete_words velmarine-cli "" | words)" = "$(echo --help --version $(subcommands) | tr ' ' '\n' | words)" ] ||
  fail "commands offered: $(complete_words velmarine-cli "")"
[ "$(complete_words velmarine-cli catalog "" | words)" = "$(echo --help $(subcommands catalog) | tr ' ' '\n' | words)" ] ||
  fail "catalog's commands offered: $(complete_words velmarine-cli catalog "")"
# Each command's options as offered are the ones its --help names (so each is taken).
for command in list export find "catalog update" "catalog search" "catalog dupes" "catalog stats"; do
  # shellcheck disable=SC2086
  offered=$(complete_words velmarine-cli $command -- | words)
  # shellcheck disable=SC2086
  [ "$offered" = "$(help_options $command)" ] ||
    fail "options offered after '$command': $offered; its --help names: $(help_options $command)"
done
complete_words velmarine-cli export --ch | grep -qx -- --charset || fail "export --ch is not completed"
[ "$(complete_words velmarine-cli list --charset "" | words)" = "lower upper " ] ||
  fail "--charset values offered: $(complete_words velmarine-cli list --charset "")"
[ "$(complete_words velmarine-cli catalog dupes --by "" | words)" = "content directory " ] ||
  fail "--by values offered: $(complete_words velmarine-cli catalog dupes --by "")"
echo "packages checked: $(basename "$cli_deb") $(basename "$window_deb")"
