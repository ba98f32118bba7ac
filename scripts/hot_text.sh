#!/usr/bin/env bash
# Writes app/tipbox/hot-text.ld, the game's code that runs execute, which its link places first
# in .text (cmake/HotText.cmake; docs/performance.md, Memory): from the game under callgrind,
# from a fresh data folder on the home screen, then on level 3 rolling the block, offscreen on
# llvmpipe. Run it after changes that move much code: a stale list costs only memory, as what
# it no longer names lands after what it does.
#
#   scripts/hot_text.sh [build folder]      (default build/default; needs valgrind)
set -euo pipefail

BUILD=${1:-build/default}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=$BUILD/app/tipbox/tipbox
[ -x "$GAME" ] || { echo "hot_text: $GAME is not built (make build)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "hot_text: valgrind is not installed" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
run() {  # $1 = output name, the rest: the game's arguments
    local out=$1
    shift
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$WORK/$out" \
        "$GAME" --data-dir "$WORK/data" "$@" >/dev/null 2>&1
}
MOVES=$(printf 'RL%.0s' $(seq 1 20))
run home --frames 400
run level3 --level 3 --moves "$MOVES" --frames 400

# The objects the game is linked from: its own and the static libraries in its link.
LINK=$(cd "$BUILD" && ninja -t commands app/tipbox/tipbox | tail -1)
mapfile -t objects < <(tr ' ' '\n' <<<"$LINK" | grep -E '\.(o|a)$' | sed "s|^\([^/]\)|$BUILD/\1|")
python3 "$ROOT/scripts/hot_text.py" "$ROOT/app/tipbox/hot-text.ld" "$GAME" \
    "$WORK/home" "$WORK/level3" -- "${objects[@]}"
