#!/usr/bin/env bash
# Installs, builds and runs every test: the SQLite half always, the PostgreSQL half on a private
# server started here (socket only, removed at exit).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_PACKAGES:-0}" = 1 ] || bash scripts/packages.sh
bash scripts/build.sh

if ! fc-list :lang=zh | grep -q .; then
  echo "no Chinese font installed: screens would show boxes" >&2
  exit 1
fi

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
  -o "-c listen_addresses='' -k $PGROOT -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
trap '"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -m fast -w stop >/dev/null; rm -rf "$PGROOT"' EXIT
export PGHOST=$PGROOT PGPORT=5432 PGUSER=postgres
export PATH="$PGBIN:$PATH"
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

ctest --test-dir build --output-on-failure -j2 "$@"
