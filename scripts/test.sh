#!/usr/bin/env bash
# Installs, builds and runs every test: the SQLite half always, the PostgreSQL half on a private
# server started for the run. Extra arguments go to ctest (e.g. -R tst_money).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_PACKAGES:-0}" = 1 ] || bash scripts/packages.sh
bash scripts/build.sh

if ! fc-list :lang=zh | grep -q .; then
  echo "no Chinese font installed: screens would show boxes" >&2
  exit 1
fi
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
bash scripts/with-postgres.sh ctest --test-dir build --output-on-failure -j2 "$@"
