#!/usr/bin/env bash
# A throwaway PostgreSQL server for the team tests, on a free loopback port,
# with password logins (SCRAM) and TLS on a certificate made here.
#   pg_server.sh start FOLDER   makes and starts it; FOLDER/server.env then
#                               holds PORT, PGPASSFILE and the roles' names
#   pg_server.sh stop FOLDER    stops it and removes FOLDER
#   pg_server.sh halt FOLDER    stops it, keeping its data
#   pg_server.sh resume FOLDER  starts it again on the same port
# Roles: shelvo_admin (owns the database shelvo and may make databases),
# buyer1 and buyer2 (members of shelvo_buyers, which may only read and
# write purchases), outsider (a login outside the team). Every password is
# in FOLDER/pgpass. Beside the server runs strip_relay.py, its ports in
# server.env as REFUSING_PORT, POSING_PORT and FREEZING_PORT (frozen while
# FOLDER/freeze exists).
set -euo pipefail
ACTION="$1"
FOLDER="$(realpath -m "$2")"
PGBIN="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
# The server refuses to run as root: it runs as the system's postgres user.
AS=()
if [ "$(id -u)" -eq 0 ]; then AS=(runuser -u postgres --); fi

# What went wrong, from the server's own logs.
trap 'status=$?; [ $status -eq 0 ] || tail -20 "$FOLDER"/*.log "$FOLDER"/data/log/* 2>/dev/null >&2; exit $status' EXIT

pg_ctl_run() { "${AS[@]}" "$PGBIN/pg_ctl" -D "$FOLDER/data" -w -t 60 "$@" >>"$FOLDER/pg_ctl.log" 2>&1; }

case "$ACTION" in
start)
    rm -rf "$FOLDER"
    mkdir -p "$FOLDER"
    PORT="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
        -keyout "$FOLDER/server.key" -out "$FOLDER/server.crt" >/dev/null 2>&1
    chmod 600 "$FOLDER/server.key"
    [ ${#AS[@]} -eq 0 ] || chown -R postgres "$FOLDER"
    echo admin-secret > "$FOLDER/admin.pw"
    "${AS[@]}" "$PGBIN/initdb" -D "$FOLDER/data" -U postgres --auth-local=peer --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$FOLDER/initdb.log" 2>&1
    cat >>"$FOLDER/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $PORT
unix_socket_directories = '$FOLDER'
ssl = on
ssl_cert_file = '$FOLDER/server.crt'
ssl_key_file = '$FOLDER/server.key'
max_connections = 100
fsync = off
CONF
    pg_ctl_run start -l "$FOLDER/server.log"
    "${AS[@]}" "$PGBIN/psql" -h "$FOLDER" -p "$PORT" -U postgres -d postgres -q -v ON_ERROR_STOP=1 <<SQL >/dev/null
CREATE ROLE shelvo_buyers NOLOGIN;
CREATE ROLE shelvo_admin LOGIN CREATEDB PASSWORD 'admin-secret' IN ROLE pg_signal_backend;
CREATE ROLE buyer1 LOGIN PASSWORD 'buyer1-secret' IN ROLE shelvo_buyers;
CREATE ROLE buyer2 LOGIN PASSWORD 'buyer2-secret' IN ROLE shelvo_buyers;
CREATE ROLE outsider LOGIN PASSWORD 'outsider-secret';
CREATE DATABASE shelvo OWNER shelvo_admin;
SQL
    {
        echo "127.0.0.1:$PORT:*:shelvo_admin:admin-secret"
        echo "127.0.0.1:$PORT:*:buyer1:buyer1-secret"
        echo "127.0.0.1:$PORT:*:buyer2:buyer2-secret"
        echo "127.0.0.1:$PORT:*:outsider:outsider-secret"
        echo "127.0.0.1:*:*:buyer1:buyer1-secret"
    } >"$FOLDER/pgpass"
    chmod 600 "$FOLDER/pgpass"
    # The relay poses as the server with a certificate of its own.
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
        -keyout "$FOLDER/relay.key" -out "$FOLDER/relay.crt" >/dev/null 2>&1
    setsid /usr/bin/python3 "$(dirname "$0")/strip_relay.py" "$PORT" "$FOLDER/relay.crt" "$FOLDER/relay.key" \
        "$FOLDER/relay.env" >"$FOLDER/relay.log" 2>&1 </dev/null &
    echo $! >"$FOLDER/relay.pid"
    for _ in $(seq 100); do [ -f "$FOLDER/relay.env" ] && break; sleep 0.1; done
    [ -f "$FOLDER/relay.env" ] || { echo "the relay did not start" >&2; exit 1; }
    {
        echo "PORT=$PORT"
        echo "PGPASSFILE=$FOLDER/pgpass"
        echo "ADMIN=shelvo_admin"
        cat "$FOLDER/relay.env"
    } >"$FOLDER/server.env"
    ;;
halt)
    pg_ctl_run stop -m fast
    ;;
resume)
    pg_ctl_run start -l "$FOLDER/server.log"
    ;;
stop)
    if [ -f "$FOLDER/relay.pid" ]; then kill "$(cat "$FOLDER/relay.pid")" 2>/dev/null || true; fi
    if [ -f "$FOLDER/data/postmaster.pid" ]; then pg_ctl_run stop -m immediate || true; fi
    rm -rf "$FOLDER"
    ;;
*)
    echo "usage: $0 start|stop|halt|resume FOLDER" >&2
    exit 2
    ;;
esac
