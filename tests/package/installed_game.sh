#!/usr/bin/env bash
# The Debian package, built with CPack as `make package` builds it:
#  - its files are the install tree's under /usr, owned by root;
#  - lintian finds neither an error nor a warning in it, and its changelog's newest entry is
#    the package's version;
#  - it depends on the packages of the libraries the game links (found by dpkg-shlibdeps) and
#    on the font, and on nothing else: none of the build's own packages;
#  - unpacked into a scratch root, the game started through usr/games/gobbler finds its data in
#    usr/lib/gobbler: the window shows the title picture of that gb.bmp, pixel for pixel, and
#    File > Quit ends it with exit code 0.
#   installed_game.sh PROGRAM_DIR HELPER_DIR (GOBBLER_BUILD_DIR and GOBBLER_SOURCE_DIR set)
source "$(dirname "$0")/../e2e/common.sh"
source "$(dirname "$0")/expected_files.sh"
build_dir=${GOBBLER_BUILD_DIR:?the build folder}
source_dir=${GOBBLER_SOURCE_DIR:?the checkout}

# What the package must depend on: the libraries the game calls itself, and the font it asks
# fontconfig for. Beyond these, only packages of libraries the binary names (a linker without
# --as-needed names a few more).
required_depends="fonts-dejavu-core libc6 libfontconfig1 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libstb0 libstdc++6"

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/package/gobbler_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single gobbler_*.deb: $(ls "$work/package")"
deb=${debs[0]}

# Directories are implied by the files; every entry belongs to root.
dpkg-deb --fsys-tarfile "$deb" | tar -tvf - >"$work/contents"
owners=$(awk '{print $2}' "$work/contents" | sort -u)
[ "$owners" = "root/root" ] || fail "the package's files belong to $owners, not root/root alone"
awk '$1 !~ /^d/ { sub("^\\./usr/", "", $6); line = $1 " " $6; for (i = 7; i <= NF; ++i) line = line " " $i; print line }' \
  "$work/contents" | LC_ALL=C sort >"$work/listing"
expect_listing "$work/listing" "$source_dir" "the package's contents"

# lintian prints its tags on stdout; as root it also says on stderr that it would rather not be.
lintian --no-cfg --fail-on error,warning "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  fail "lintian finds fault with the package:
$(cat "$work/lintian.log" "$work/lintian.err")"

mkdir "$work/root"
dpkg -x "$deb" "$work/root"

version=$(dpkg-deb -f "$deb" Version)
zcat "$work/root/usr/share/doc/gobbler/changelog.gz" >"$work/changelog"
newest=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) ||
  fail "dpkg-parsechangelog cannot read the package's changelog: $newest"
[ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, the package's version $version"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g' | LC_ALL=C sort)
for name in $required_depends; do
  grep -qx "$name" <<<"$names" || fail "the package does not depend on $name (Depends: $depends)"
done
needed=$(readelf -d "$work/root/usr/lib/gobbler/gobbler" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for name in $names; do
  [ "$name" = fonts-dejavu-core ] && continue
  dpkg -L "$name" 2>/dev/null | sed 's|.*/||' | grep -qxF -f <(echo "$needed") ||
    fail "the package depends on $name, which holds none of the game's libraries ($(echo $needed)); Depends: $depends"
done
game=$work/root/usr/games/gobbler
[ -L "$game" ] || fail "usr/games/gobbler is not a link"
[ ! -e "$work/root/usr/games/gb.bmp" ] || fail "usr/games holds data of its own"

# Where the bar ends, where File and Quit are, and the title as the installed sheet holds it.
eval "$("$helper_dir/menu_probe" "$work" Quit)" || fail "menu_probe failed"
"$convert" "$work/root/usr/lib/gobbler/gb.bmp" -crop 110x90+0+10 +repage -depth 8 "ppm:$work/title.ppm" ||
  fail "cannot read the title picture from the installed gb.bmp"
"$helper_dir/title_reference" "$work/title.ppm" 210 190 "$work/title-210.ppm" || fail "title_reference failed"

start_display
cd "$work"  # no data here: what the game shows, it found beside its real self
start_game "$game"
differing=""
shows_title() {
  shoot_window "$work/window.png"
  "$convert" "$work/window.png" -crop "210x190+0+${BAR_HEIGHT}" +repage "$work/area.png"
  differing=$(compare -metric AE "$work/area.png" "$work/title-210.ppm" null: 2>&1 || true)
  [ "$differing" = 0 ]
}
for _ in $(seq 50); do
  shows_title && break
  sleep 0.1
done
if [ "$differing" != 0 ]; then
  cp "$work/window.png" "${TMPDIR:-/tmp}/gobbler-e2e-installed-window.png" 2>/dev/null || true
  fail "the installed game's area differs from its title picture in $differing pixels (window kept: ${TMPDIR:-/tmp}/gobbler-e2e-installed-window.png)"
fi

xdotool mousemove --window "$window" "$FILE_X" "$FILE_Y" click 1
wait_for_words "$BAR_HEIGHT" "$((QUIT_Y + 10))" Quit
xdotool mousemove --window "$window" "$QUIT_X" "$QUIT_Y" click 1
wait_for_exit 5
[ "$exit_code" -eq 0 ] || fail "File > Quit ended the installed game with exit code $exit_code"
echo "PASS: the package holds the install tree, passes lintian, depends on $depends; installed, the game shows its title from usr/lib/gobbler and quits with 0"
