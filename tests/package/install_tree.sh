#!/usr/bin/env bash
# cmake --install into a scratch prefix lays the game out as a desktop program:
#  - the program folder lib/gobbler/ holds the game with gb.bmp, leveldata/ and sounds/, each
#    the same as in the build's program folder, and games/gobbler is a relative link to the game
#    (the game follows it to its real folder for its data); beside them only the desktop files,
#    the manual page, the changelog and the copyright file are installed;
#  - the desktop entry and the AppStream metadata pass appstreamcli's checks;
#  - the manual page renders at 80 columns without a warning from man;
#  - each icon, on black, is the hero's picture of gb.bmp scaled by whole pixels and centred,
#    and it is opaque on the hero and transparent around it.
#   install_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2
  exit 2
fi
build_dir=$1
source_dir=$2
source "$(dirname "$0")/expected_files.sh"
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

(cd "$prefix" && find . \( -type f -printf '%M %P\n' \) -o \( -type l -printf '%M %P -> %l\n' \)) |
  LC_ALL=C sort >"$work/listing"
expect_listing "$work/listing" "$source_dir" "the install tree"

[ "$(readlink -f "$prefix/games/gobbler")" = "$(readlink -f "$prefix/lib/gobbler/gobbler")" ] ||
  fail "games/gobbler does not lead to lib/gobbler/gobbler"
for file in gobbler gb.bmp sounds/killed.wav; do
  cmp -s "$build_dir/bin/$file" "$prefix/lib/gobbler/$file" || fail "lib/gobbler/$file is not the build's $file"
done

# appstreamcli reads both the entry and the metadata. The game has no domain of its own to
# name itself by, so its id "gobbler" is not in reverse-domain form: that warning alone is made a
# note. Anything else it finds, and an appstreamcli that is missing or breaks, fail.
appstream_status=0
LC_ALL=C appstreamcli validate-tree --no-net --override=cid-desktopapp-is-not-rdns=info "$prefix" \
  >"$work/appstream.log" 2>&1 || appstream_status=$?
if [ "$appstream_status" -ne 0 ] || ! grep -q 'Validation was successful' "$work/appstream.log"; then
  fail "appstreamcli (exit $appstream_status) finds fault with the desktop files: $(cat "$work/appstream.log")"
fi
grep -q '^Categories=Game;ArcadeGame;$' "$prefix/share/applications/gobbler.desktop" ||
  fail "the desktop entry is not in Game;ArcadeGame;"

# man says what troff finds wrong (an unknown request, a line it cannot break) on stderr.
MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/gobbler.6.gz" >"$work/man.txt" 2>"$work/man.log" ||
  fail "man cannot render gobbler(6): $(cat "$work/man.log")"
[ ! -s "$work/man.log" ] || fail "man warns about gobbler(6): $(cat "$work/man.log")"
grep -q '^NAME' "$work/man.txt" || fail "gobbler(6) renders without a NAME section: $(head -5 "$work/man.txt")"

# The icons against the hero of the sprite sheet (facing right, mouth open: 10 by 10 at 250, 0).
"$convert" "$prefix/lib/gobbler/gb.bmp" -crop 10x10+250+0 +repage "$work/hero.png"
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/gobbler.png
  scale=$((size / 10))
  border=$(((size - 10 * scale) / 2))
  "$convert" "$work/hero.png" -scale "$((scale * 100))%" -bordercolor black -border "$border" \
    -background black -extent "${size}x${size}" "$work/expected-$size.png"
  "$convert" "$icon" -background black -flatten "$work/icon-$size.png"
  differing=$(compare -metric AE "$work/icon-$size.png" "$work/expected-$size.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "the ${size}x${size} icon differs from the hero scaled $scale times in $differing pixels"
  # Opaque where the hero is drawn, transparent elsewhere (the art has no black inside the hero).
  "$convert" "$icon" -alpha extract "$work/alpha-$size.png"
  "$convert" "$work/expected-$size.png" -fill white +opaque black "$work/mask-$size.png"
  differing=$(compare -metric AE "$work/alpha-$size.png" "$work/mask-$size.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "the ${size}x${size} icon's transparency misses the hero's outline in $differing pixels"
done
echo "PASS: the install tree is the program folder under lib/gobbler with games/gobbler linked to it, a valid desktop entry and metadata, a manual page that renders cleanly, and the hero as icons"
