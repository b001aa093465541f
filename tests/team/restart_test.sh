#!/usr/bin/env bash
# The server stopped in the middle of a trip and started again, the
# program closed while the server was away and started again later, and a
# server that stops answering without closing (the program still closes at
# once): afterwards the team's selection holds the store's every purchase
# exactly once. Uses a server of its own. Arguments: pg_server.sh, team_buyer, and
# the program that runs it (wine), if any.
set -euo pipefail
PG_SERVER="$1"
BUYER="$2"
RUNNER="${3:-}"
WORK="$(mktemp -d)"
chmod 755 "$WORK"  # the server runs as the postgres user
trap 'bash "$PG_SERVER" stop "$WORK/server" >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT
bash "$PG_SERVER" start "$WORK/server"
source "$WORK/server/server.env"
export PGPASSFILE
PASSFILE="$PGPASSFILE"  # psql's, also when the programs get its Windows name
psql_admin() { PGPASSFILE="$PASSFILE" psql -X -q -t -A -h 127.0.0.1 -p "$PORT" -U shelvo_admin -d shelvo "$@"; }
mkdir -p "$WORK/admin" "$WORK/a"
server="host=127.0.0.1 port=$PORT dbname=shelvo connect_timeout=2"
printf '[team]\nserver=%s user=shelvo_admin\nbuyer=管理员\n' "$server" > "$WORK/admin/team.ini"
printf '[team]\nserver=%s user=buyer1\nbuyer=张三\n' "$server" > "$WORK/a/team.ini"
A="$WORK/a" ADMIN="$WORK/admin"
if [ -n "$RUNNER" ]; then
    export PGPASSFILE="Z:$PGPASSFILE"
    A="Z:$WORK/a" ADMIN="Z:$WORK/admin"
fi
$RUNNER "$BUYER" "$ADMIN" 0 none > /dev/null

# 30 purchases over 3 seconds; the server is away for 1.5 of them.
$RUNNER "$BUYER" "$A" 30 TRIP- 100 > "$WORK/trip.out" & trip=$!
sleep 0.8
bash "$PG_SERVER" halt "$WORK/server"
sleep 1.5
bash "$PG_SERVER" resume "$WORK/server"
wait $trip

# Closed while the server is away; started again once it is back.
bash "$PG_SERVER" halt "$WORK/server"
$RUNNER "$BUYER" "$A" 5 CLOSED- --leave > "$WORK/closed.out"
bash "$PG_SERVER" resume "$WORK/server"

# The server frozen while the program buys: closing does not wait for it.
timeout 60 $RUNNER "$BUYER" "$A" 2 FROZEN- 1500 --leave > "$WORK/frozen.out" & frozen=$!
sleep 0.7
postmaster="$(head -1 "$WORK/server/data/postmaster.pid")"
frozen_pids="$postmaster $(pgrep -P "$postmaster" | tr '\n' ' ')"
kill -STOP $frozen_pids
status=0
wait $frozen || status=$?
kill -CONT $frozen_pids
[ "$status" = 0 ] || { echo "the program did not close while the server was frozen (status $status)"; exit 1; }

$RUNNER "$BUYER" "$A" 0 none > /dev/null

id="$(head -1 "$WORK/a/team.id" | tr -d '\r\n')"
stored="$(tail -n +2 "$WORK/a/sel_book.dat" | tr -d '\r' | awk -F'\\^\\^' '{print $1 " " $2}' | sort -n)"
on_server="$(psql_admin -F ' ' \
             -c "SELECT number, isbn FROM shelvo.purchases WHERE store = '$id' AND NOT deleted ORDER BY number")"
rows="$(psql_admin -c "SELECT count(*) FROM shelvo.purchases")"
fail=0
[ "$(cat "$WORK/trip.out" "$WORK/closed.out" "$WORK/frozen.out" | wc -l)" = 37 ] || { echo "not 37 purchases reported"; fail=1; }
[ "$(echo "$stored" | wc -l)" = 37 ] || { echo "not 37 purchases stored"; fail=1; }
[ "$stored" = "$on_server" ] || { echo "the store and the team's selection differ:"; diff <(echo "$stored") <(echo "$on_server") | head; fail=1; }
[ "$rows" = 37 ] || { echo "the team's selection holds $rows rows, not 37"; fail=1; }
exit $fail
