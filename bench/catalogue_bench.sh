#!/usr/bin/env bash
# catalogue_bench.sh BUILD [ROWS]: makes a ROWS-row .xlsx catalogue (200,000
# by default) once in BUILD/bench as openpyxl writes it, and once as Excel
# saves it (shared strings), then reports for each catalogue_bench's median
# load and lookup times and the peak memory of one load. Goals: load under
# 2 s, peak under 150 MB, a lookup under 1 ms.
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
ROWS="${2:-200000}"
HERE="$(cd "$(dirname "$0")" && pwd)"
for kind in inline shared; do
    FILE="$BUILD/bench/catalogue-$ROWS-$kind.xlsx"
    if [ ! -f "$FILE" ]; then
        /usr/bin/python3 "$HERE/make_catalogue.py" "$FILE.part" "$ROWS" $([ $kind = shared ] && echo --shared)
        mv "$FILE.part" "$FILE"
    fi
    echo "== $(basename "$FILE") ($(stat -c %s "$FILE") bytes)"
    "$BUILD/bench/catalogue_bench" "$FILE" 5
    /usr/bin/time -v "$BUILD/bench/catalogue_bench" "$FILE" 1 2>&1 | grep -E "Maximum resident"
done
