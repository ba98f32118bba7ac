#!/usr/bin/env bash
# The game against the bare reference program, run the same way (llvmpipe): start to the first
# presented frame, start to exit with audio, the median frame while the block rolls at 540x960
# and 1080x1920, and the peak memory over 150 frames; offscreen, then in real windows on a
# virtual X display (Xvfb) beside a peer engine (Godot 3 drawing bench/peer's scene). Prints
# the minimum and the median over the runs, the ratios of the medians and the machine's load.
#
#   bench/ratio.sh [build folder]      (default build/default; `make bench-ratio` runs it)
#   RUNS=N bench/ratio.sh              (repeats per measurement, default 7; rolling runs 3)
#   XVFB_DISPLAY=:94 bench/ratio.sh    (the X display number Xvfb takes; default: a free one)
#   WINDOW=0 bench/ratio.sh            (offscreen only)
#   PEER_DRIVERS=GLES2 bench/ratio.sh  (the peer's renderers, default "GLES3 GLES2")
#
# A figure counts only on a quiet machine: the "met" column says "busy" while the 1-minute
# load was 2 or more at either end of the section.
set -euo pipefail

BUILD=${1:-build/default}
GAME=$BUILD/app/tipbox/tipbox
REF=$BUILD/bench/reference/reference_text
PEER_DIR=$(cd "$(dirname "$0")/peer" && pwd)
RUNS=${RUNS:-7}
ROLL_RUNS=${ROLL_RUNS:-3}
WINDOW=${WINDOW:-1}
for b in "$GAME" "$REF"; do
    [ -x "$b" ] || { echo "ratio: $b is not built (make build)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "ratio: hyperfine is not installed" >&2; exit 1; }

export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
WORK=$(mktemp -d /tmp/tipbox_ratio.XXXXXX)
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
DATA=$WORK/data
# Level 3 lets the block roll right and left from the first frame (level 1 teaches right only).
MOVES=$(printf 'RL%.0s' $(seq 1 20))
game() { "$GAME" --data-dir "$DATA" --level 3 "$@"; }
# Godot keeps its own folder of user data and shaders under HOME: one of this run's.
PEER_DRIVER=GLES3
peerCommand() {  # sets PEER_CMD: the peer for $1 frames
    PEER_CMD=(env HOME="$WORK/peer-home" PEER_FRAMES="$1" godot3-runner --path "$PEER_DIR"
        --audio-driver Dummy --resolution 540x960 --video-driver "$PEER_DRIVER")
}
peer() { peerCommand "$1"; "${PEER_CMD[@]}" 2>/dev/null; }

# "min median" of the numbers on stdin.
stats() { sort -g | awk '{v[NR]=$1} END {if (NR) printf "%s %s\n", v[1], v[int((NR+1)/2)]; else print "0 0"}'; }
logged() { grep -o "$1 [0-9.]*" | tail -1 | awk '{print $NF}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0)}'; }
load1() { cut -d' ' -f1 /proc/loadavg; }

firstFrame() {  # $1 = game|ref|peer
    for _ in $(seq "$RUNS"); do
        case $1 in
            game) game --frames 1 >/dev/null 2>&1
                  logged "first frame presented" <"$DATA/tipbox.log" ;;
            ref) "$REF" --frames 1 --audio | logged "first frame presented" ;;
            peer) peer 1 | logged "first frame presented" ;;
        esac
    done | stats
}

rolling() {  # $1 = game|ref|peer, $2 x $3
    for _ in $(seq "$ROLL_RUNS"); do
        case $1 in
            game) game --moves "$MOVES" --frames 150 --width "$2" --height "$3" >/dev/null 2>&1
                  logged "median" <"$DATA/tipbox.log" ;;
            ref) "$REF" --frames 150 --width "$2" --height "$3" $REF_PACE | logged "median" ;;
            peer) peer 150 | logged "median" ;;
        esac
    done | stats
}

peakMiB() {  # the rest: the command; the median over ROLL_RUNS runs
    for _ in $(seq "$ROLL_RUNS"); do
        /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {printf "%.1f\n", $2 / 1024}'
    done | stats
}

exitMs() {  # start to exit, one frame, audio on (the dummy driver): hyperfine's min and median
    hyperfine -N --warmup 2 --runs "$((RUNS * 2))" --export-json "$WORK/h.json" \
        "$GAME --data-dir $DATA --level 3 --frames 1" "$REF --frames 1 --audio" >/dev/null 2>&1
    python3 - "$WORK/h.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("%.1f %.1f %.1f %.1f" % (r[0]["min"] * 1000, r[0]["median"] * 1000,
                               r[1]["min"] * 1000, r[1]["median"] * 1000))
PY
}

# In a window the game paces its frames to 60 Hz, as a player's does; the reference then paces
# too, so both start each frame after the same wait (caches and llvmpipe's threads gone cold).
REF_PACE=
QUIET=1
header() {
    printf '\n%s\n' "$1"
    printf '%-40s %15s %15s %6s %6s %6s %s\n' metric "$2 min/med" "$3 min/med" ratio r.min goal met
}
row() {  # name, "a_min a_med", "b_min b_med", goal (<=x)
    local am ad bm bd r rm met
    read -r am ad <<<"$2"
    read -r bm bd <<<"$3"
    r=$(ratio "$ad" "$bd")
    rm=$(ratio "$am" "$bm")
    met=$(awk -v r="$r" -v g="${4#<=}" 'BEGIN {print (r != "-" && r + 0 <= g + 0) ? "yes" : "no"}')
    [ "$QUIET" = 1 ] || met="$met (busy)"
    printf '%-40s %15s %15s %6s %6s %6s %s\n' "$1" "$am/$ad" "$bm/$bd" "$r" "$rm" "$4" "$met"
}
quietCheck() { awk -v a="$1" -v b="$2" 'BEGIN {print (a < 2 && b < 2) ? 1 : 0}'; }

# Two cores give llvmpipe's threads little room beside the game's own: the rolling goal is 3x.
ROLL_GOAL="<=2"
[ "$(nproc)" -le 2 ] && ROLL_GOAL="<=3"

# --- offscreen (SDL's offscreen driver, an EGL pbuffer) ---
export SDL_VIDEODRIVER=offscreen
# A first run makes the data folder; the measured runs start as a returning player's do.
game --frames 1 >/dev/null 2>&1
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
gFirst=$(firstFrame game); rFirst=$(firstFrame ref)
read -r gExitMin gExit rExitMin rExit < <(exitMs)
gRoll1=$(rolling game 540 960); rRoll1=$(rolling ref 540 960)
gRoll2=$(rolling game 1080 1920); rRoll2=$(rolling ref 1080 1920)
gPeak=$(peakMiB "$GAME" --data-dir "$DATA" --level 3 --moves "$MOVES" --frames 150)
rPeak=$(peakMiB "$REF" --frames 150 --audio)
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
QUIET=$(quietCheck "${LOAD_BEFORE%% *}" "${LOAD_AFTER%% *}")

header "offscreen (SDL offscreen driver)" tipbox reference
row "start to first presented frame (ms)" "$gFirst" "$rFirst" "<=1.2"
row "start to exit, one frame, audio (ms)" "$gExitMin $gExit" "$rExitMin $rExit" "<=1.3"
row "rolling frame median, 540x960 (ms)" "$gRoll1" "$rRoll1" "$ROLL_GOAL"
row "rolling frame median, 1080x1920 (ms)" "$gRoll2" "$rRoll2" "$ROLL_GOAL"
row "peak memory, 150 frames (MiB)" "$gPeak" "$rPeak" "<=1.05"
echo "load average (1, 5, 15 min): $LOAD_BEFORE before, $LOAD_AFTER after; $(nproc) cores"

[ "$WINDOW" = 1 ] || exit 0
if ! command -v Xvfb >/dev/null; then
    echo "ratio: no Xvfb for the window path (scripts/setup.sh --bench installs it)" >&2
    exit 0
fi

# --- real windows on a virtual X display ---
if [ -n "${XVFB_DISPLAY:-}" ]; then
    Xvfb "$XVFB_DISPLAY" -screen 0 1280x2048x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=$XVFB_DISPLAY
else
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x2048x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
fi
for _ in $(seq 100); do  # up to 10 s for the server to take connections
    [ -z "${XVFB_DISPLAY:-}" ] && [ -s "$WORK/display" ] && export DISPLAY=":$(head -1 "$WORK/display")"
    kill -0 "$XVFB_PID" 2>/dev/null || { echo "ratio: Xvfb did not start:" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
    [ -n "${DISPLAY:-}" ] && [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.1
done
# A display already taken by another server leaves a socket there while ours gives up: the
# window rows must be drawn on our own Xvfb.
sleep 0.3
kill -0 "$XVFB_PID" 2>/dev/null || { echo "ratio: Xvfb did not start (is $DISPLAY in use?):" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
export SDL_VIDEODRIVER=x11
REF_PACE=--pace

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
gFirst=$(firstFrame game); rFirst=$(firstFrame ref)
gRoll1=$(rolling game 540 960); rRoll1=$(rolling ref 540 960)
gPeak=$(peakMiB "$GAME" --data-dir "$DATA" --level 3 --moves "$MOVES" --frames 150)
rPeak=$(peakMiB "$REF" --frames 150 --audio)
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
QUIET=$(quietCheck "${LOAD_BEFORE%% *}" "${LOAD_AFTER%% *}")

header "window (Xvfb $DISPLAY, x11)" tipbox reference
row "start to first presented frame (ms)" "$gFirst" "$rFirst" "<=1.2"
row "rolling frame median, 540x960 (ms)" "$gRoll1" "$rRoll1" "$ROLL_GOAL"
row "peak memory, 150 frames (MiB)" "$gPeak" "$rPeak" "<=1.05"
echo "load average (1, 5, 15 min): $LOAD_BEFORE before, $LOAD_AFTER after; $(nproc) cores"

if ! command -v godot3-runner >/dev/null; then
    echo "ratio: no godot3-runner for the peer (scripts/setup.sh --bench installs it)" >&2
    exit 0
fi
# Godot 3 has two renderers; GLES2 is the one it offers for weak machines. Both are run.
for PEER_DRIVER in ${PEER_DRIVERS:-GLES3 GLES2}; do
    peer 1 >/dev/null  # Godot's first run makes its user folder
    LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
    pFirst=$(firstFrame peer)
    pRoll1=$(rolling peer 540 960)
    peerCommand 150
    pPeak=$(peakMiB "${PEER_CMD[@]}")
    LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
    QUIET=$(quietCheck "${LOAD_BEFORE%% *}" "${LOAD_AFTER%% *}")

    header "window, against the peer engine (Godot $(godot3-runner --version 2>/dev/null | cut -d. -f1-3), $PEER_DRIVER)" tipbox godot
    row "start to first presented frame (ms)" "$gFirst" "$pFirst" "<=0.2"
    row "rolling frame median, 540x960 (ms)" "$gRoll1" "$pRoll1" "<=0.3"
    row "peak memory, 150 frames (MiB)" "$gPeak" "$pPeak" "<=0.3"
    echo "load average (1, 5, 15 min): $LOAD_BEFORE before, $LOAD_AFTER after (tipbox's figures from the window rows above)"
done
