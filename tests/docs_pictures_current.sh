#!/usr/bin/env bash
# The README's pictures are current: scripts/docs-pictures draws them again into a temporary
# folder, and each must match the committed one pixel for pixel (ImageMagick's compare, so that
# a PNG encoder's metadata does not count).
#   docs_pictures_current.sh PROGRAM_DIR SOURCE_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM_DIR SOURCE_DIR" >&2
  exit 2
fi
program_dir=$1
source_dir=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT

"$source_dir/scripts/docs-pictures" "$program_dir" "$fresh" all >/dev/null
status=0
for picture in levels.png in-play.png; do
  # compare prints the number of differing pixels on stderr; it exits 1 when they differ and 2
  # when it cannot compare (a missing file, another size).
  if differing=$(compare -metric AE "$source_dir/docs/$picture" "$fresh/$picture" null: 2>&1); then
    echo "docs/$picture is current"
  else
    echo "FAIL: docs/$picture differs from what scripts/docs-pictures draws now ($differing pixels differ);" \
      "run make docs-pictures and commit the picture after a look at it"
    status=1
  fi
done
exit $status
