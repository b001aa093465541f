#!/usr/bin/env bash
# catalogue_bench.sh BUILD [ROWS]: makes a ROWS-row .xlsx catalogue (200,000
# by default) once in BUILD/bench, then reports catalogue_bench's median load
# and lookup times and the peak memory of one load. Goals: load under 2 s,
# peak under 150 MB, a lookup under 1 ms.
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
ROWS="${2:-200000}"
HERE="$(cd "$(dirname "$0")" && pwd)"
FILE="$BUILD/bench/catalogue-$ROWS.xlsx"
if [ ! -f "$FILE" ]; then
    /usr/bin/python3 "$HERE/make_catalogue.py" "$FILE.part" "$ROWS"
    mv "$FILE.part" "$FILE"
fi
"$BUILD/bench/catalogue_bench" "$FILE" 5
/usr/bin/time -v "$BUILD/bench/catalogue_bench" "$FILE" 1 2>&1 | grep -E "^records|Maximum resident"
