#!/usr/bin/env bash
# Installs, builds and starts the program on the embedded SQLite default.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" build/app/quillory "$@"
fi
exec build/app/quillory "$@"
