#!/usr/bin/env bash
# A throwaway PostgreSQL server for the database tests, reached through a socket in a private
# folder (no TCP port, so parallel builds never meet). The superuser postgres logs in without
# a password, every other role with its own.
#
#   pgserver.sh start STATEFILE   starts a cluster and writes its socket folder to STATEFILE
#   pgserver.sh stop STATEFILE    stops it and removes its folder
#
# The server refuses to run as root: as root it runs as the postgres user (or nobody) in a
# folder that user owns. Without the server programs, or when no such user can run them,
# STATEFILE is written empty with the reason, and the tests that need the server skip.
set -u
cmd=${1:?usage: pgserver.sh start|stop STATEFILE}
state=${2:?usage: pgserver.sh start|stop STATEFILE}

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && bindir=$d
done

asuser() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$runas" -- "$@"
  else
    "$@"
  fi
}

runas=""
if [ "$(id -u)" -eq 0 ]; then
  for u in postgres nobody; do
    if id "$u" >/dev/null 2>&1; then runas=$u; break; fi
  done
fi

case "$cmd" in
  start)
    if [ -z "$bindir" ]; then
      echo "SKIP: the PostgreSQL server programs are not installed (scripts/setup.sh installs them)" >"$state"
      exit 0
    fi
    if [ "$(id -u)" -eq 0 ] && [ -z "$runas" ]; then
      echo "SKIP: running as root and no user to run the PostgreSQL server as" >"$state"
      exit 0
    fi
    dir=$(mktemp -d /tmp/kaldopg.XXXXXX)
    chmod 0755 "$dir"
    [ -n "$runas" ] && chown "$runas" "$dir"
    if ! asuser "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
      echo "SKIP: initdb failed: $(tail -n 3 "$dir/initdb.log" | tr '\n' ' ')" >"$state"
      rm -rf "$dir"
      exit 0
    fi
    # The superuser, which the tests set up their databases and roles as, needs no password;
    # every other role logs in with its password, so that tests can see a login refused.
    printf 'local all postgres trust\nlocal all all scram-sha-256\n' | asuser tee "$dir/data/pg_hba.conf" >/dev/null
    if ! asuser "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null 2>&1; then
      echo "SKIP: the PostgreSQL server did not start: $(tail -n 3 "$dir/server.log" | tr '\n' ' ')" >"$state"
      rm -rf "$dir"
      exit 0
    fi
    echo "$dir" >"$state"
    ;;
  stop)
    dir=$(cat "$state" 2>/dev/null || true)
    if [ -n "$dir" ] && [ -d "$dir/data" ]; then
      asuser "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
      rm -rf "$dir"
    fi
    rm -f "$state"
    ;;
  *)
    echo "usage: pgserver.sh start|stop STATEFILE" >&2
    exit 2
    ;;
esac
