# Shared by the team benchmarks, sourced after BUILD is set: a throwaway
# PostgreSQL server in WORK (removed at exit) whose tables the leader's
# program has made, team_ini FOLDER LOGIN BUYER to write a laptop's team.ini,
# and psql_admin SQL to ask the server as the tables' owner.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUYER="$BUILD/tests/team/team_buyer"
WORK="$(mktemp -d)"
chmod 755 "$WORK"
trap 'bash "$ROOT/tests/team/pg_server.sh" stop "$WORK/server" >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT
bash "$ROOT/tests/team/pg_server.sh" start "$WORK/server"
source "$WORK/server/server.env"
export PGPASSFILE
server="host=127.0.0.1 port=$PORT dbname=shelvo"
team_ini() { mkdir -p "$1"; printf '[team]\nserver=%s user=%s\nbuyer=%s\n' "$server" "$2" "$3" > "$1/team.ini"; }
psql_admin() { psql -X -q -t -A -h 127.0.0.1 -p "$PORT" -U shelvo_admin -d shelvo -c "$1"; }
team_ini "$WORK/admin" shelvo_admin admin
"$BUYER" "$WORK/admin" 0 none > /dev/null
