#!/usr/bin/env bash
# Runs a command with a private PostgreSQL server (socket only, in /tmp, removed at exit) and
# PGHOST/PGPORT/PGUSER exported for it:  scripts/with-postgres.sh ctest --test-dir build
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
PGROOT=$(mktemp -d /tmp/pgtest.XXXXXX)
chmod 755 "$PGROOT"
RUNAS=()
if [ "$(id -u)" = 0 ]; then
  chown postgres: "$PGROOT"
  RUNAS=(runuser -u postgres --)
fi
"${RUNAS[@]}" "$PGBIN/initdb" -D "$PGROOT/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 -N >"$PGROOT/initdb.log"
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -l "$PGROOT/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $PGROOT -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null
stop() { "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -m fast -w stop >/dev/null || true; rm -rf "$PGROOT"; }
trap stop EXIT
export PGHOST=$PGROOT PGPORT=5432 PGUSER=postgres
export PATH="$PGBIN:$PATH"
"$@"
