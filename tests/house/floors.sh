#!/usr/bin/env bash
# The floors of src/: each folder includes only from its own floor and the floors below it, so the
# platform never reaches up into the game, and the game never into the programs or the tools.
#   platform (the contract and what every platform shares) < platform/sdl, web, headless
#   < the game (shell, level, rules, actors) < replay < app (the programs)
# SDL (and SDL_ttf), ImGui and fontconfig are included only in platform/sdl, Emscripten's headers
# only in platform/web and app; nothing in src/ includes from tools/.
#   floors.sh SRC_DIR
set -euo pipefail
cd "${1:?usage: floors.sh SRC_DIR}"

floor_of() {
  case "$1" in
    platform/sdl/*) echo platform/sdl ;;
    platform/web/*) echo platform/web ;;
    platform/headless/*) echo platform/headless ;;
    platform/*) echo platform ;;
    shell/* | level/* | rules/* | actors/*) echo game ;;
    replay/*) echo replay ;;
    app/*) echo app ;;
    *) echo "outside the floors" ;;
  esac
}

declare -A may_include=(
  [platform]="platform"
  [platform/sdl]="platform platform/sdl"
  [platform/web]="platform platform/web"
  [platform/headless]="platform platform/headless"
  [game]="platform game"
  [replay]="platform platform/headless game replay"
  [app]="platform platform/sdl platform/web platform/headless game replay app"
)
declare -A may_include_system=(
  [platform/sdl]="SDL imgui fontconfig"
  [platform/web]="emscripten"
  [app]="emscripten"
)

# The library a <header> belongs to, of those bound to one platform; nothing for the standard
# library and the rest. SDL's headers come by their own names (<SDL.h>, <SDL_ttf.h>) or under
# SDL2/.
library_of() {
  case "$1" in
    SDL2/* | SDL.h | SDL_*.h) echo SDL ;;
    imgui.h | imgui_*.h | imgui/*) echo imgui ;;
    emscripten.h | emscripten/*) echo emscripten ;;
    fontconfig/*) echo fontconfig ;;
  esac
}

problems=0
complain() {
  echo "$1" >&2
  problems=$((problems + 1))
}

# LINE:NAME for each #include OPEN NAME CLOSE of the file.
includes() {
  grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*$1" "$3" |
    sed -E "s/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*$1([^$2]+)$2.*/\\1:\\2/" || true
}

files=0
while IFS= read -r file; do
  files=$((files + 1))
  file=${file#./}
  floor=$(floor_of "$file")
  dir=$(dirname "$file")
  while IFS=: read -r line include; do
    if [ -f "$dir/$include" ]; then
      target=$(realpath -m --relative-to=. "$dir/$include")
    elif [ -f "$include" ]; then
      target=$include
    else
      complain "$file:$line: includes \"$include\", which is not in src/"
      continue
    fi
    target_floor=$(floor_of "$target")
    case " ${may_include[$floor]:-} " in
      *" $target_floor "*) ;;
      *) complain "$file:$line: $floor includes \"$include\" of $target_floor" ;;
    esac
  done < <(includes '"' '"' "$file")
  while IFS=: read -r line header; do
    library=$(library_of "$header")
    [ -n "$library" ] || continue
    case " ${may_include_system[$floor]:-} " in
      *" $library "*) ;;
      *) complain "$file:$line: $floor includes <$header>" ;;
    esac
  done < <(includes '<' '>' "$file")
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "$files" -eq 0 ]; then
  echo "no sources found in $(pwd)" >&2
  exit 1
fi
if [ "$problems" -gt 0 ]; then
  echo "$problems includes cross the floors" >&2
  exit 1
fi
echo "$files files keep to their floors"
