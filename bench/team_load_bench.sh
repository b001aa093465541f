#!/usr/bin/env bash
# The team's server under load, against a throwaway PostgreSQL server:
# 1. 10 buyers each making 30 purchases at once, on an empty table and on
#    one holding ROWS (200,000) other purchases: the time from the first
#    purchase to the last on the server, all buyers connected and caught up
#    before, median of ROUNDS (3) rounds each.
# 2. The first sync of a store of 20,000 purchases, while a colleague buys:
#    how long the sync takes and how long the colleague's purchase takes to
#    reach a third buyer.
# 3. A colleague's purchases with the longest texts the tables take: how
#    much a buyer's program grows by hearing them, against their text.
#   bench/team_load_bench.sh BUILD [ROWS] [ROUNDS]
set -euo pipefail
BUILD="$(realpath "$1")"
ROWS="${2:-200000}"
ROUNDS="${3:-3}"
source "$(dirname "${BASH_SOURCE[0]}")/team_server.sh"
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Seconds from the first purchase of 10 buyers to the last on the server.
round() {
    local dir="$WORK/round$1" pids=()
    for i in $(seq 1 10); do
        team_ini "$dir/b$i" buyer1 "buyer$i"
        "$BUYER" "$dir/b$i" 30 "R$1-B$i-" --ready --go "$dir/go" > "$dir/b$i.out" &
        pids+=($!)
    done
    # All connected and caught up before the first buys.
    until [ "$(cat "$dir"/b*.out | grep -c '^ready')" = 10 ]; do sleep 0.05; done
    touch "$dir/go"
    for p in "${pids[@]}"; do wait "$p"; done
    cat "$dir"/b*.out | awk '$1 == "done" && (first == "" || $3 < first) {first = $3}
                             $1 == "sent" && $2 > last {last = $2}
                             END {printf "%.3f\n", (last - first) / 1e6}'
}

echo "== 10 buyers x 30 purchases"
empty="$(for r in $(seq 1 "$ROUNDS"); do round "e$r"; done | median)"
echo "on an empty table: median $empty s"
psql_admin "INSERT INTO shelvo.stores VALUES ('preload', 'shelvo_admin');
    INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id, owner)
    SELECT 'preload', g, 'admin', '978' || lpad(g::text, 10, '0'), 'Title ' || g, 'P', '10.00', 1, 'p',
           'shelvo_admin' FROM generate_series(1, $ROWS) g; ANALYZE shelvo.purchases" >/dev/null
full="$(for r in $(seq 1 "$ROUNDS"); do round "f$r"; done | median)"
echo "with $ROWS rows on the server: median $full s, ratio $(echo "scale=2; $full / $empty" | bc)"

echo "== first sync of a store of 20,000 purchases while a colleague buys"
team_ini "$WORK/big" buyer1 big
team_ini "$WORK/colleague" buyer2 colleague
team_ini "$WORK/watcher" buyer2 watcher
/usr/bin/python3 - "$WORK/big/sel_book.dat" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"20001\r\n")
    for n in range(1, 20001):
        f.write(b"%d^^97870%08d^^Big title %d^^P^^1.50^^1\r\n" % (n, n, n))
PY
others="$(psql_admin "SELECT count(*) FROM shelvo.purchases WHERE NOT deleted")"
"$BUYER" "$WORK/watcher" 0 none --ready --watch "$WORK/heard" $((others + 20001)) > /dev/null & watcher=$!
sleep 3
start=$(date +%s.%N)
"$BUYER" "$WORK/big" 0 none --ready > "$WORK/big.out" & big=$!
sleep 0.3
"$BUYER" "$WORK/colleague" 1 COLLEAGUE- > "$WORK/colleague.out"
wait $big
end=$(date +%s.%N)
wait $watcher
colleague_id="$(head -1 "$WORK/colleague/team.id" | tr -d '\r\n')"
bought="$(awk '$1 == "done" {print $3}' "$WORK/colleague.out")"
heard="$(awk -v id="$colleague_id" '$1 == id {print $3}' "$WORK/heard")"
echo "first sync: $(echo "$end - $start" | bc) s (including the program's start)"
echo "the colleague's purchase reached the third buyer after $(echo "scale=3; ($heard - $bought) / 1000000" | bc) s"

echo "== a colleague's purchases with the longest texts"
rss() { /usr/bin/time -f %M "$BUYER" "$1" 0 none --ready 2>&1 >/dev/null | tail -1; }
team_ini "$WORK/reader0" buyer1 reader
before="$(rss "$WORK/reader0")"
psql_admin "INSERT INTO shelvo.stores VALUES ('long', 'shelvo_admin');
    INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id, owner)
    SELECT 'long', g, 'admin', repeat('9', 40), repeat('书', 500), repeat('社', 200), '10.00', 1, 'p',
           'shelvo_admin' FROM generate_series(1, 20000) g" >/dev/null
team_ini "$WORK/reader1" buyer1 reader
after="$(rss "$WORK/reader1")"
text_kb=$((20000 * (40 + 1000 + 400) / 1024))
echo "peak memory $before kB before, $after kB after 20,000 such purchases ($text_kb kB of text in code page 936):" \
     "grew $((after - before)) kB, $(echo "scale=2; ($after - $before) / $text_kb" | bc) times the text"
