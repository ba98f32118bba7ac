#!/usr/bin/env bash
# The game against the bare reference program, run the same way (offscreen, llvmpipe): start to
# the first presented frame, start to exit with audio, the median frame while the block rolls
# at 540x960 and 1080x1920, and the peak memory over 150 frames. Prints the ratios.
#
#   bench/ratio.sh [build folder]      (default build/default; `make bench-ratio` runs it)
#   RUNS=N bench/ratio.sh              (repeats per measurement, default 7)
set -euo pipefail

BUILD=${1:-build/default}
GAME=$BUILD/app/tipbox/tipbox
REF=$BUILD/bench/reference/reference_text
RUNS=${RUNS:-7}
for b in "$GAME" "$REF"; do
    [ -x "$b" ] || { echo "ratio: $b is not built (make build)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "ratio: hyperfine is not installed" >&2; exit 1; }

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
WORK=$(mktemp -d /tmp/tipbox_ratio.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
DATA=$WORK/data
# Level 3 lets the block roll right and left from the first frame (level 1 teaches right only).
MOVES=$(printf 'RL%.0s' $(seq 1 20))
game() { "$GAME" --data-dir "$DATA" --level 3 "$@"; }
# A first run makes the data folder; the measured runs start as a returning player's do.
game --frames 1 >/dev/null 2>&1

median() { sort -g | awk '{v[NR]=$1} END {print (NR ? v[int((NR+1)/2)] : 0)}'; }
logged() { grep -o "$1 [0-9.]*" | tail -1 | awk '{print $NF}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0)}'; }

firstFrame() {  # $1 = game|ref
    for _ in $(seq "$RUNS"); do
        if [ "$1" = game ]; then
            game --frames 1 >/dev/null 2>&1
            logged "first frame presented" <"$DATA/tipbox.log"
        else
            "$REF" --frames 1 --audio | logged "first frame presented"
        fi
    done | median
}

rolling() {  # $1 = game|ref, $2 x $3
    for _ in $(seq 3); do
        if [ "$1" = game ]; then
            game --moves "$MOVES" --frames 150 --width "$2" --height "$3" >/dev/null 2>&1
            logged "median" <"$DATA/tipbox.log"
        else
            "$REF" --frames 150 --width "$2" --height "$3" | logged "median"
        fi
    done | median
}

peakMiB() {  # the rest: the command
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {printf "%.1f", $2 / 1024}'
}

exitMs() {  # start to exit, one frame, audio on (the dummy driver): hyperfine's median
    hyperfine -N --warmup 2 --runs "$((RUNS * 2))" --export-json "$WORK/h.json" \
        "$GAME --data-dir $DATA --level 3 --frames 1" "$REF --frames 1 --audio" >/dev/null 2>&1
    python3 - "$WORK/h.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("%.1f %.1f" % (r[0]["median"] * 1000, r[1]["median"] * 1000))
PY
}

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
gFirst=$(firstFrame game); rFirst=$(firstFrame ref)
read -r gExit rExit < <(exitMs)
gRoll1=$(rolling game 540 960); rRoll1=$(rolling ref 540 960)
gRoll2=$(rolling game 1080 1920); rRoll2=$(rolling ref 1080 1920)
gPeak=$(peakMiB "$GAME" --data-dir "$DATA" --level 3 --moves "$MOVES" --frames 150)
rPeak=$(peakMiB "$REF" --frames 150 --audio)
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

printf '%-44s %10s %10s %7s %6s\n' metric tipbox reference ratio goal
row() { printf '%-44s %10s %10s %7s %6s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
row "start to first presented frame (ms)" "$gFirst" "$rFirst" "<=1.3"
row "start to exit, one frame, audio (ms)" "$gExit" "$rExit" "<=1.3"
row "rolling frame median, 540x960 (ms)" "$gRoll1" "$rRoll1" "<=2"
row "rolling frame median, 1080x1920 (ms)" "$gRoll2" "$rRoll2" "<=2"
row "peak memory, 150 frames (MiB)" "$gPeak" "$rPeak" "<=1.1"
echo "load average (1, 5, 15 min): $LOAD_BEFORE before, $LOAD_AFTER after; $(nproc) cores"
