#!/usr/bin/env bash
# A buying team on one server on this machine: BUYERS programs (20 unless
# told) each make PURCHASES purchases (500), one every PACE milliseconds
# (50), against a throwaway PostgreSQL server. One of them also hears the
# others' purchases and notes when each arrives: the time from a purchase
# stored in one program to the team's copy in another updated (what the
# window's totals and listing are refreshed from). Afterwards every purchase
# must be on the server once. Then, with RECORDS (1,000,000), the window's
# search by book number alone and linked to that team (window_search_bench).
#   bench/team_bench.sh BUILD [BUYERS] [PURCHASES] [PACE] [RECORDS]
set -euo pipefail
BUILD="$(realpath "$1")"
BUYERS="${2:-20}"
PURCHASES="${3:-500}"
PACE="${4:-50}"
RECORDS="${5:-1000000}"
source "$(dirname "${BASH_SOURCE[0]}")/team_server.sh"

echo "== $BUYERS buyers, $PURCHASES purchases each, one every $PACE ms"
start=$(date +%s.%N)
pids=()
for i in $(seq 1 "$BUYERS"); do
    team_ini "$WORK/b$i" buyer1 "buyer$i"
    if [ "$i" = 1 ]; then
        "$BUYER" "$WORK/b$i" "$PURCHASES" "B$i-" "$PACE" --watch "$WORK/heard" $(((BUYERS - 1) * PURCHASES)) \
            > "$WORK/b$i.out" &
    else
        "$BUYER" "$WORK/b$i" "$PURCHASES" "B$i-" "$PACE" > "$WORK/b$i.out" &
    fi
    pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
end=$(date +%s.%N)
echo "programs that did not see all sent (and heard) within a minute: $failed"
echo "elapsed: $(echo "$end - $start" | bc) s"

psql_admin() { psql -X -q -t -A -h 127.0.0.1 -p "$PORT" -U shelvo_admin -d shelvo -c "$1"; }
echo "purchases on the server: $(psql_admin "SELECT count(*) FROM shelvo.purchases WHERE NOT deleted"), \
distinct: $(psql_admin "SELECT count(DISTINCT (store, number)) FROM shelvo.purchases"), \
expected: $((BUYERS * PURCHASES))"
lost=0
for i in $(seq 1 "$BUYERS"); do
    id="$(head -1 "$WORK/b$i/team.id" | tr -d '\r\n')"
    on_server="$(psql_admin "SELECT count(*) FROM shelvo.purchases WHERE store = '$id' AND NOT deleted")"
    [ "$on_server" = "$(wc -l < "$WORK/b$i.out")" ] || lost=$((lost + 1))
done
echo "buyers whose reported purchases are not all on the server: $lost"

# Latency: "done N T" in bI.out against "STORE N T" in heard.
/usr/bin/python3 - "$WORK" "$BUYERS" <<'PY'
import sys, statistics
work, buyers = sys.argv[1], int(sys.argv[2])
done = {}
for i in range(2, buyers + 1):
    store = open(f"{work}/b{i}/team.id").readline().strip()
    for line in open(f"{work}/b{i}.out", errors="replace"):
        _, n, t = line.split()
        done[(store, n)] = int(t)
lat = []
for line in open(f"{work}/heard", errors="replace"):
    store, n, t = line.split()
    if (store, n) in done:
        lat.append((int(t) - done[(store, n)]) / 1000)
lat.sort()
if not lat:
    print("no latencies"); sys.exit(0)
p = lambda q: lat[min(len(lat) - 1, int(q * len(lat)))]
print(f"from a purchase stored in one program to the team's copy updated in another, {len(lat)} purchases: "
      f"median {statistics.median(lat):.1f} ms, p95 {p(0.95):.1f} ms, p99 {p(0.99):.1f} ms, max {lat[-1]:.1f} ms")
PY

echo "== The window's search alone and in a team of $(psql_admin "SELECT count(*) FROM shelvo.purchases") purchases"
team_ini "$WORK/probe" buyer2 probe
"$BUILD/bench/window_search_bench" "$RECORDS" 200 "$server user=buyer2" | sed -n '/alone and in the team/,$p;/^team:/p'
