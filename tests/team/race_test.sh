#!/usr/bin/env bash
# Two programs, each with its own store, buy at once: books both choose and
# books only one chooses. Every purchase a program reports done is in its
# store and once in the team's selection, with its buyer, and nothing else
# is there; shelvo-marc writes them all as orders, each with its buyer.
# Arguments: the server's folder, team_buyer, shelvo-marc, and the program
# that runs them (wine), if any.
set -euo pipefail
SERVER="$1"
BUYER="$2"
MARC="$3"
RUNNER="${4:-}"
source "$SERVER/server.env"
export PGPASSFILE
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
DB=t_race_$$
PASSFILE="$PGPASSFILE"  # psql's, also when the programs get its Windows name
psql_admin() { PGPASSFILE="$PASSFILE" psql -X -q -t -A -h 127.0.0.1 -p "$PORT" -U shelvo_admin "$@"; }
psql_admin -d postgres -c "CREATE DATABASE $DB OWNER shelvo_admin"
trap 'psql_admin -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT
# The administrator's program makes the tables; the buyers' may not.
mkdir -p "$WORK/admin" "$WORK/a" "$WORK/b"
server="host=127.0.0.1 port=$PORT dbname=$DB"
printf '[team]\nserver=%s user=shelvo_admin\nbuyer=管理员\n' "$server" > "$WORK/admin/team.ini"
printf '[team]\nserver=%s user=buyer1\nbuyer=张三\n' "$server" > "$WORK/a/team.ini"
printf '[team]\nserver=%s user=buyer2\nbuyer=李四\n' "$server" > "$WORK/b/team.ini"
if [ -n "$RUNNER" ]; then
    # Under Wine, the password file and the folders by their Windows names.
    export PGPASSFILE="Z:$PGPASSFILE"
    A="Z:$WORK/a" B="Z:$WORK/b" ADMIN="Z:$WORK/admin"
else
    A="$WORK/a" B="$WORK/b" ADMIN="$WORK/admin"
fi
$RUNNER "$BUYER" "$ADMIN" 0 none > /dev/null
# The names the team's leader gives the logins.
psql_admin -d "$DB" -c "INSERT INTO shelvo.buyers VALUES ('buyer1', '张三'), ('buyer2', '李四')" >/dev/null
# Each buys 40 books both choose (SAME-) and 40 of its own.
$RUNNER "$BUYER" "$A" 40 SAME- > "$WORK/a1.out" & p1=$!
$RUNNER "$BUYER" "$B" 40 SAME- > "$WORK/b1.out" & p2=$!
wait $p1; wait $p2
$RUNNER "$BUYER" "$A" 40 A- > "$WORK/a2.out" & p1=$!
$RUNNER "$BUYER" "$B" 40 B- > "$WORK/b2.out" & p2=$!
wait $p1; wait $p2

fail=0
for who in a:张三 b:李四; do
    dir="${who%%:*}" name="${who#*:}"
    id="$(head -1 "$WORK/$dir/team.id" | tr -d '\r\n')"
    reported="$(cat "$WORK/${dir}1.out" "$WORK/${dir}2.out" | awk '{print $2}' | sort -n)"
    # The store's records: number and book number.
    stored="$(tail -n +2 "$WORK/$dir/sel_book.dat" | tr -d '\r' | awk -F'\\^\\^' '{print $1 " " $2}' | sort -n)"
    on_server="$(psql_admin -d "$DB" -F ' ' -c "SELECT number, isbn FROM shelvo.purchases
                 WHERE store = '$id' AND NOT deleted AND buyer = '$name' ORDER BY number")"
    if [ "$(echo "$reported" | wc -l)" != 80 ]; then echo "$name reported $(echo "$reported" | wc -l) purchases, not 80"; fail=1; fi
    if [ "$reported" != "$(echo "$stored" | awk '{print $1}')" ]; then echo "$name: reported and stored differ"; fail=1; fi
    if [ "$stored" != "$on_server" ]; then
        echo "$name: the store and the team's selection differ:"; diff <(echo "$stored") <(echo "$on_server") | head; fail=1
    fi
done
total="$(psql_admin -d "$DB" -c "SELECT count(*) FROM shelvo.purchases")"
distinct="$(psql_admin -d "$DB" -c "SELECT count(DISTINCT (store, number)) FROM shelvo.purchases")"
same="$(psql_admin -d "$DB" -c "SELECT count(*) FROM shelvo.purchases WHERE isbn LIKE 'SAME-%'")"
[ "$total" = 160 ] || { echo "the team's selection holds $total purchases, not 160"; fail=1; }
[ "$distinct" = 160 ] || { echo "$distinct distinct purchases"; fail=1; }
[ "$same" = 80 ] || { echo "$same purchases of books both chose, not 80"; fail=1; }

# A store planted with the first characters of another's id: its orders
# still have ids of their own.
a_id="$(head -1 "$WORK/a/team.id" | tr -d '\r\n')"
psql_admin -d "$DB" -c "INSERT INTO shelvo.stores VALUES ('${a_id:0:8}-collide', 'buyer2');
    INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id, owner)
    VALUES ('${a_id:0:8}-collide', 1, 'x', 'PLANTED', 'P', 'P', '1.00', 1, 'p', 'buyer2')" >/dev/null

# The team's orders: 161 records, 80 for each buyer, each with an id of its own.
$RUNNER "$MARC" orders --team "$ADMIN/team.ini" -o "$([ -n "$RUNNER" ] && echo Z:)$WORK/orders.xml" 2>/dev/null
records="$(grep -c '<record' "$WORK/orders.xml" || true)"
[ "$records" = 161 ] || { echo "$records order records, not 161"; fail=1; }
ids="$(grep -o '<controlfield tag="001">[^<]*' "$WORK/orders.xml" | sort -u | wc -l)"
[ "$ids" = 161 ] || { echo "$ids distinct order ids, not 161"; fail=1; }
for name in 张三 李四; do
    n="$(grep -c "<subfield code=\"b\">$name</subfield>" "$WORK/orders.xml" || true)"
    [ "$n" = 80 ] || { echo "$n orders of $name, not 80"; fail=1; }
done
exit $fail
