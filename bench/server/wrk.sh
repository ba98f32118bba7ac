#!/usr/bin/env bash
# Load figures for tipbox-server on loopback with wrk: the settings document (requests/s and
# p99), analytics batches (events/s) and signed score submissions (requests/s).
# Usage: bench/server/wrk.sh [build/default] [seconds per run, default 10] [runs, default 3]
# Environment: STORE=postgresql://... runs on that PostgreSQL instead of a temporary SQLite
# file (psql counts its events); SERVER_CPUS (default 0,1) and WRK_CPUS (default 2,3) pin the
# server and wrk with taskset, so the server has its two cores; THREADS (default 1024, the most it takes) the
# server's connection threads, enough for the 1,000 kept-alive connections of the last run.
set -euo pipefail
build=${1:-build/default}
seconds=${2:-10}
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
server=$build/server/tipbox-server
command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup.sh installs it)" >&2; exit 1; }
[[ -x $server ]] || { echo "no $server: build first" >&2; exit 1; }

data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
server_cpus=${SERVER_CPUS:-0,1}
wrk_cpus=${WRK_CPUS:-2,3}
store_args=()
[[ -n ${STORE:-} ]] && store_args=(--store "$STORE")
taskset -c "$server_cpus" "$server" --data-dir "$data" "${store_args[@]}" --quiet \
  --max-scores-per-hour 100000000 --max-scores-per-address-per-hour 0 \
  --max-analytics-per-address-per-minute 0 --threads "${THREADS:-1024}" >"$data/out" 2>"$data/err" &
pid=$!
for _ in $(seq 50); do grep -q 'serving at' "$data/out" 2>/dev/null && break; sleep 0.1; done
url=$(grep -o 'http://[0-9.:]*' "$data/out" | head -1)
[[ -n $url ]] || { cat "$data/err" >&2; exit 1; }

# Installs and their signed bodies, one a line (body, a tab, the signature): players submit
# from many installs, so each request counts a short history of its own install.
# SCORE_INSTALLS (default 256; 1 gives the old single-install run) sets how many.
installs=${SCORE_INSTALLS:-256}
python3 - "$url" "$installs" >"$data/scores.tsv" <<'PY'
import hashlib, hmac, json, secrets, sys, urllib.request
url, count = sys.argv[1], int(sys.argv[2])
for _ in range(count):
    install = secrets.token_hex(16)
    req = urllib.request.Request(url + "/tipbox/installs", method="POST",
                                 data=json.dumps({"installId": install}).encode())
    secret = json.load(urllib.request.urlopen(req))["secret"]
    body = json.dumps({"at": 1, "installId": install, "leaderboard": "tipbox_iq", "score": 10},
                      separators=(",", ":"))
    sig = hmac.new(secret.encode(), body.encode(), hashlib.sha256).hexdigest()
    print(body + "\t" + sig)
PY
install=$(head -1 "$data/scores.tsv" | python3 -c 'import json,sys; print(json.loads(sys.stdin.read().split("\t")[0])["installId"])')

events() {
  if [[ -n ${STORE:-} ]]; then
    psql -Atq "$STORE" -c "SELECT COUNT(*) FROM analytics_event"
  else
    python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM analytics_event").fetchone()[0])' \
      "$data/tipbox-server.sqlite"
  fi
}
w() { taskset -c "$wrk_cpus" wrk "$@"; }

echo "load: $(uptime)"
echo "machine: $(nproc) cores; server on cpus $server_cpus, wrk on $wrk_cpus (2 threads, 32"
echo "connections), ${seconds}s a run, $runs runs; store $([[ -n ${STORE:-} ]] && echo postgresql || echo sqlite)"
for run in $(seq "$runs"); do
  echo "--- run $run: settings document"
  w -t2 -c32 -d"${seconds}s" --latency "$url/tipbox/remote-settings.json" |
    grep -E 'Requests/sec|99%|Non-2xx'
  echo "--- run $run: analytics batches of 20 events"
  before=$(events)
  INSTALL=$install w -t2 -c32 -d"${seconds}s" --latency -s "$here/analytics.lua" \
    "$url/tipbox/analytics" | grep -E 'Requests/sec|99%|Non-2xx'
  after=$(events)
  echo "events stored: $((after - before)), $(( (after - before) / seconds ))/s"
  echo "--- run $run: signed score submissions"
  SCORES=$data/scores.tsv w -t2 -c32 -d"${seconds}s" --latency -s "$here/scores.lua" \
    "$url/tipbox/scores" | grep -E 'Requests/sec|99%|Non-2xx'
done
echo "--- 1000 kept-alive connections on the settings document"
w -t2 -c1000 -d"${seconds}s" --latency "$url/tipbox/remote-settings.json" |
  grep -E 'Requests/sec|99%|Non-2xx|Socket errors'
echo "load after: $(uptime)"
