#!/bin/sh
# Draws the pictures of docs/play-aids.md again (run from the repository root after a build).
# The daily card's pictures take the date from a local server's Date header (today's date).
set -e
B=./build/default/app/tipbox/tipbox
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TZ=UTC

# shot NAME WIDTH HEIGHT FRAMES LEVEL SCRIPT [more arguments]
shot() {
    name=$1 width=$2 height=$3 frames=$4 level=$5 script=$6
    shift 6
    data=$(mktemp -d)
    "$B" --data-dir "$data" --level "$level" --script "$script" --frames "$frames" \
        --width "$width" --height "$height" --screenshot "docs/play-aids-$name.png" "$@"
    rm -rf "$data"
}

shot hint 1080 1920 80 14 "wait 1; hint"
shot move-counter 540 960 200 9 "wait 1; RDLU"
shot pass-par 1080 1920 400 9 "wait 1; RDLURRDLL; wait 3"
shot pass-share 540 960 400 9 "wait 1; RDLURRDLL; wait 3"
shot undo 1080 1920 104 9 "wait 1; RD; undo"
shot shared 1080 1920 120 20 "play 073HR000000D90F4; wait 1"
shot shared-won 540 960 450 20 "play 073HR000000D90F4; wait 1; RDLURRDLL; wait 3"
shot shared-refused 540 960 60 20 "play 073HR000000D90F5; wait 0.5"
shot home 540 960 80 10 "wait 1"
shot map 1080 1920 700 9 "wait 1; RDLURRDLL; wait 3; tap NextLevelBtn; wait 2; map; wait 1"

# The daily card: waiting for the date (offline), then offered, played and won on a date.
shot daily-waiting 540 960 80 10 "wait 1"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory docs >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT
sleep 1
online="--online --set netTimeURL=http://127.0.0.1:$port/"
# shellcheck disable=SC2086
shot daily 1080 1920 400 10 "wait 1.5" $online
# shellcheck disable=SC2086
shot daily-540 540 960 400 10 "wait 1.5" $online
# The day's level won (its way from tipbox-levels daily), and its panel with best and streak.
today=$(date -u +%Y-%m-%d)
way=$(./build/default/app/tipbox-levels/tipbox-levels daily "$today" | cut -d' ' -f3)
# shellcheck disable=SC2086
shot daily-won 540 960 1200 10 "wait 1.5; daily; wait 1; $way; wait 3" $online

# The editor's share button, tapped on level 9.
data=$(mktemp -d)
"$B" --data-dir "$data" --editor --level 9 --script "wait 0.5; tap EditorShareBtn" --frames 60 \
    --width 540 --height 960 --screenshot docs/play-aids-editor-share.png
rm -rf "$data"
