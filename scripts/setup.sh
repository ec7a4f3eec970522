#!/usr/bin/env bash
# Installs what Ulvex needs on Debian 12, builds it, then runs it or its tests.
#   scripts/setup.sh run [--demo]   build and start ulvex (--demo: a first start makes the demo office)
#   scripts/setup.sh test   build and run the whole test suite
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libsqlite3-dev fonts-dejavu-core fonts-liberation libxlsxwriter-dev
  # The client library of the PostgreSQL backend, and pg_dump/pg_restore for
  # the backups of an office on a server.
  libpq-dev postgresql-client
  # Spreadsheet readers, and the Access reader of the database import.
  libfreexl-dev libzip-dev mdbtools-dev
  # Arial's metrics, for the reports.
  fonts-liberation
)
if [ "$mode" = test ]; then
  # Independent tools the tests check against.
  packages+=(sqlite3 poppler-utils zbar-tools unrtf mdbtools)
  # The throw-away PostgreSQL server of the tests (psql comes with the client).
  packages+=(postgresql)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=${ULVEX_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  werror=OFF
  [ "$mode" = test ] && werror=ON
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DULVEX_WERROR=$werror
fi
cmake --build "$build" -j "$(nproc)"

case "$mode" in
  run)
    exec "$build/app/ulvex" "${@:2}"
    ;;
  test)
    # One throw-away PostgreSQL server for the whole run, stopped at the end
    # whatever the outcome; without it the PostgreSQL tests fail.
    root=$(pwd)
    pgdir=$(mktemp -d "${TMPDIR:-/tmp}/ulvex-pg.XXXXXX")
    trap '"$root/scripts/pgserver.sh" stop "$pgdir"' EXIT
    if "$root/scripts/pgserver.sh" start "$pgdir" >/dev/null; then
      ULVEX_TEST_SERVER=$(cat "$pgdir/address")
    else
      echo "setup.sh: the PostgreSQL test server did not start; its tests will fail." >&2
      ULVEX_TEST_SERVER=
    fi
    export ULVEX_TEST_SERVER
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "${@:2}"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
