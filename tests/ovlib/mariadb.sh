#!/usr/bin/env bash
# A throwaway MariaDB server for the database library's tests, reached through a socket in a
# private folder (no TCP port, so parallel builds never meet).
#
#   mariadb.sh start STATEFILE   starts a server and writes its socket to STATEFILE
#   mariadb.sh stop STATEFILE    stops it and removes its folder
#
# The server has the user kaldo with the password s3cret and every right. As root it runs
# as the mysql user (or nobody) in a folder that user owns. Without the server programs, or
# when it does not start, STATEFILE is written with the reason after "SKIP: ", and the
# tests that need the server skip; under CI a missing server program is a failure, since
# scripts/setup.sh installs it.
set -u
cmd=${1:?usage: mariadb.sh start|stop STATEFILE}
state=${2:?usage: mariadb.sh start|stop STATEFILE}

server=$(command -v mariadbd || ls /usr/sbin/mariadbd 2>/dev/null || true)
install=$(command -v mariadb-install-db || true)
client=$(command -v mariadb || true)

runas=""
if [ "$(id -u)" -eq 0 ]; then
  for u in mysql nobody; do
    if id "$u" >/dev/null 2>&1; then runas=$u; break; fi
  done
fi

skip() {
  echo "SKIP: $1" >"$state"
  if [ "${CI:-}" = "true" ] && [ "${2:-}" = "missing" ]; then
    echo "mariadb.sh: $1" >&2
    exit 1
  fi
  exit 0
}

case "$cmd" in
  start)
    if [ -z "$server" ] || [ -z "$install" ] || [ -z "$client" ]; then
      skip "the MariaDB server programs are not installed (scripts/setup.sh installs them)" missing
    fi
    if [ "$(id -u)" -eq 0 ] && [ -z "$runas" ]; then
      skip "running as root and no user to run the MariaDB server as"
    fi
    dir=$(mktemp -d /tmp/kaldomaria.XXXXXX)
    chmod 0755 "$dir"
    user=()
    if [ -n "$runas" ]; then
      chown "$runas" "$dir"
      user=(--user="$runas")
    fi
    if ! "$install" --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
        --skip-test-db "${user[@]}" >"$dir/install.log" 2>&1; then
      why=$(tail -n 3 "$dir/install.log" | tr '\n' ' ')
      rm -rf "$dir"
      skip "mariadb-install-db failed: $why"
    fi
    "$server" --no-defaults --datadir="$dir/data" --socket="$dir/mysqld.sock" --skip-networking \
      --pid-file="$dir/mysqld.pid" --log-error="$dir/server.log" --innodb-flush-log-at-trx-commit=0 \
      --skip-log-bin --explicit-defaults-for-timestamp=ON \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci --innodb-buffer-pool-size=32M "${user[@]}" >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
      if "$client" --no-defaults --socket="$dir/mysqld.sock" -u root -e "SELECT 1" >/dev/null 2>&1; then
        break
      fi
      sleep 0.2
    done
    if ! "$client" --no-defaults --socket="$dir/mysqld.sock" -u root \
        -e "CREATE USER 'kaldo'@'localhost' IDENTIFIED BY 's3cret'; GRANT ALL ON *.* TO 'kaldo'@'localhost' WITH GRANT OPTION" \
        >/dev/null 2>&1; then
      why=$(tail -n 3 "$dir/server.log" 2>/dev/null | tr '\n' ' ')
      [ -f "$dir/mysqld.pid" ] && kill "$(cat "$dir/mysqld.pid")" 2>/dev/null
      rm -rf "$dir"
      skip "the MariaDB server did not start: $why"
    fi
    echo "$dir/mysqld.sock" >"$state"
    ;;
  stop)
    sock=$(cat "$state" 2>/dev/null || true)
    dir=$(dirname "$sock")
    if [ -n "$sock" ] && [ "${sock#SKIP}" = "$sock" ] && [ -f "$dir/mysqld.pid" ]; then
      pid=$(cat "$dir/mysqld.pid")
      kill "$pid" 2>/dev/null
      for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null
      rm -rf "$dir"
    fi
    rm -f "$state"
    ;;
  *)
    echo "usage: mariadb.sh start|stop STATEFILE" >&2
    exit 2
    ;;
esac
