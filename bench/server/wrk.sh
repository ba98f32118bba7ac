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

# One install and one signed body: the score is the same each time, so every answer is a 200.
install=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
secret=$(curl -sf -X POST -d "{\"installId\":\"$install\"}" "$url/tipbox/installs" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["secret"])')
body="{\"at\":1,\"installId\":\"$install\",\"leaderboard\":\"tipbox_iq\",\"score\":10}"
signature=$(python3 -c 'import hmac,hashlib,sys; print(hmac.new(sys.argv[1].encode(), sys.argv[2].encode(), hashlib.sha256).hexdigest())' "$secret" "$body")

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
  BODY=$body SIGNATURE=$signature w -t2 -c32 -d"${seconds}s" --latency -s "$here/scores.lua" \
    "$url/tipbox/scores" | grep -E 'Requests/sec|99%|Non-2xx'
done
echo "--- 1000 kept-alive connections on the settings document"
w -t2 -c1000 -d"${seconds}s" --latency "$url/tipbox/remote-settings.json" |
  grep -E 'Requests/sec|99%|Non-2xx|Socket errors'
echo "load after: $(uptime)"
