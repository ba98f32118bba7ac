#!/usr/bin/env bash
# A throw-away PostgreSQL for the server's tests: `start DIR` makes a cluster in DIR on a free
# loopback port and writes its address to DIR/connection; `stop DIR` stops it and removes DIR;
# `halt DIR` and `resume DIR` stop and start it again in place (a database restart).
# Without the binaries (Debian's postgresql) it writes DIR/skip with the reason and succeeds.
set -euo pipefail
action=$1
dir=$2

# TIPBOX_POSTGRES_BIN names the folder of initdb and pg_ctl ("none": act as if absent).
bin=""
if [[ -n ${TIPBOX_POSTGRES_BIN:-} ]]; then
  [[ $TIPBOX_POSTGRES_BIN != none ]] && bin=$TIPBOX_POSTGRES_BIN
else
for candidate in "$(dirname "$(command -v initdb 2>/dev/null || echo /none/x)")" /usr/lib/postgresql/*/bin; do
  if [[ -x $candidate/initdb && -x $candidate/pg_ctl ]]; then bin=$candidate; break; fi
done
fi

# PostgreSQL refuses to run as root: then the cluster belongs to the postgres user.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $action in
  start)
    # A cluster left running by an interrupted run is stopped before it is removed.
    if [[ -d $dir/data && -n $bin ]]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    if [[ -z $bin ]]; then
      echo "initdb and pg_ctl are not installed (Debian package postgresql)" >"$dir/skip"
      echo "SKIPPED: the PostgreSQL run of the server tests: $(cat "$dir/skip")"
      exit 0
    fi
    if [[ $(id -u) -eq 0 ]]; then
      if ! id postgres >/dev/null 2>&1; then
        echo "running as root without a postgres user to own the cluster" >"$dir/skip"
        echo "SKIPPED: the PostgreSQL run of the server tests: $(cat "$dir/skip")"
        exit 0
      fi
      chown postgres "$dir"
    fi
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    as_owner "$bin/initdb" -D "$dir/data" -A trust -U tipbox --no-sync -E UTF8 >"$dir/initdb.log" 2>&1
    echo "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" >"$dir/options"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 \
      -o "$(cat "$dir/options")" start >"$dir/pg_ctl.log" 2>&1
    echo "host=127.0.0.1 port=$port user=tipbox dbname=postgres" >"$dir/connection"
    ;;
  halt)
    # The database going away under a running server (a restart's first half).
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  resume)
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 \
      -o "$(cat "$dir/options")" start >>"$dir/pg_ctl.log" 2>&1
    ;;
  stop)
    if [[ -d $dir/data && -n $bin ]]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|halt|resume|stop DIR" >&2
    exit 2
    ;;
esac
