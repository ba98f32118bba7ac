#!/usr/bin/env bash
# Remakes the reference pictures of pixels_test.cpp with the tipbox of a build folder. Run it
# with the renderer as it was before a change that must not alter the look, never after one.
#
#   tests/frontends/reference/make.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")"
GAME=${1:-../../../build/default}/app/tipbox/tipbox
DATA=$(mktemp -d /tmp/tipbox_refs.XXXXXX)
trap 'rm -rf "$DATA"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Keep these lines and the cases in pixels_test.cpp the same.
shot() { rm -rf "$DATA"/*; "$GAME" --data-dir "$DATA" "${@:2}" --screenshot "$1"; }
shot level1_rest.png --level 1 --frames 60
shot level3_roll.png --level 3 --moves RL --frames 24
shot level3_fade.png --level 3 --moves R --frames 10
