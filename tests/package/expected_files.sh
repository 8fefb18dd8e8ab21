# What the installed game consists of, sourced by the scripts beside this one.
# expected_files SOURCE_DIR: every file and link under the install prefix, one a line sorted,
# as "MODE PATH" ("MODE PATH -> TARGET" for a link). The levels are installed as the checkout
# holds them, so their names come from SOURCE_DIR/data/leveldata.
expected_files() {
  local source_dir=$1 level size sound
  {
    echo "lrwxrwxrwx games/gobbler -> ../lib/gobbler/gobbler"
    echo "-rw-r--r-- lib/gobbler/gb.bmp"
    echo "-rwxr-xr-x lib/gobbler/gobbler"
    for level in "$source_dir"/data/leveldata/*.gob; do
      echo "-rw-r--r-- lib/gobbler/leveldata/${level##*/}"
    done
    for sound in GAMEBEGINNING GHOSTEATEN fruiteat gobchomp interm killed; do
      echo "-rw-r--r-- lib/gobbler/sounds/$sound.wav"
    done
    echo "-rw-r--r-- share/applications/gobbler.desktop"
    echo "-rw-r--r-- share/doc/gobbler/changelog.gz"
    echo "-rw-r--r-- share/doc/gobbler/copyright"
    echo "-rw-r--r-- share/man/man6/gobbler.6.gz"
    for size in 16 24 32 48 64 128 256; do
      echo "-rw-r--r-- share/icons/hicolor/${size}x${size}/apps/gobbler.png"
    done
    echo "-rw-r--r-- share/metainfo/gobbler.metainfo.xml"
  } | LC_ALL=C sort
}

# Fails unless the listing in file $1 is the one expected for the checkout $2; $3 names it.
expect_listing() {
  expected_files "$2" >"$1.expected"
  diff -u "$1.expected" "$1" >"$1.diff" || fail "$3 differs from what the game consists of (- expected, + found):
$(cat "$1.diff")"
}
