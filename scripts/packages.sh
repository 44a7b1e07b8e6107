#!/usr/bin/env bash
# Installs every Debian package the program, its tests and its benchmarks need (one apt-get call).
set -euo pipefail
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y \
  build-essential cmake ninja-build pkg-config ccache \
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev \
  libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n qt6-qpa-plugins libgl-dev \
  libsqlite3-dev sqlite3 postgresql postgresql-client \
  xvfb xauth fonts-noto-cjk fonts-wqy-zenhei \
  libxlsxwriter-dev poppler-utils unzip libzint-dev zbar-tools \
  libyaz-dev yaz libfreexl-dev libgsf-1-dev libminizip-dev libxml2-dev
