#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, in a folder of its own and
# listening only on a Unix socket in that folder.
#   scripts/pgserver.sh start DIR   create DIR's cluster and start it; DIR/address
#                                   then holds the address the tests take
#                                   (ULVEX_TEST_SERVER)
#   scripts/pgserver.sh stop DIR    stop it and remove DIR
# Run as root, the server runs as the unprivileged user `nobody`. The
# cluster's superuser is `ulvex`, trusted on the socket; tests address it as
# postgresql://ulvex@DIR:PORT/... (PORT is in DIR/port).
set -euo pipefail
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

bindir=$(pg_config --bindir 2>/dev/null || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
fi
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u nobody --)
fi

case "$cmd" in
  start)
    if [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
      echo "pgserver: initdb/pg_ctl not found (package postgresql)" >&2
      exit 1
    fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    cd "$dir"
    [ ${#as_owner[@]} -eq 0 ] || chown nobody "$dir"
    chmod 700 "$dir"
    port=$((50000 + $$ % 10000))
    "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U ulvex --auth=trust \
      --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # A throw-away cluster: nothing needs to survive a crash.
    opts="-c listen_addresses= -c unix_socket_directories=$dir -p $port"
    opts+=" -c fsync=off -c full_page_writes=off -c synchronous_commit=off"
    opts+=" -c max_connections=200 -c shared_buffers=64MB"
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "$opts" -w -t 60 start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    echo "$port" >"$dir/port"
    echo "postgresql://ulvex@${dir//\//%2F}:$port/postgres" >"$dir/address"
    chmod 755 "$dir"
    cat "$dir/address"
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
