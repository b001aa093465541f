#!/bin/bash
# Processor time (user + sys) of shelvo-marc holdings against yaz-marcdump
# -o line, which only reads and prints, on about 35 MB of the MARC records
# Debian ships: MARC 21 in MARC-8 and in UTF-8, books, classification and
# authority records, junk and Ctrl-Z between them. Runs take turns; medians.
# usage: marc_vs_yaz.sh SHELVO-MARC [RUNS]
set -uo pipefail
TOOL="$(realpath "$1")"
RUNS="${2:-5}"
ZEBRA=/usr/share/doc/idzebra-2.0/examples
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

zcat "$ZEBRA/marc21/sample-marc.gz" >sample.mrc
cp /usr/share/doc/libmarc-perl/examples/*.001 .
for xml in "$ZEBRA"/marcxml/collection-*.xml*; do
    name="$(basename "${xml%%.xml*}")"
    zcat -f "$xml" >"$name.xml"
    yaz-marcdump -i marcxml -o marc "$name.xml" >"$name-utf8.mrc"
    yaz-marcdump -i marcxml -o marc -f utf-8 -t marc8 -l 9=32 "$name.xml" >"$name-marc8.mrc"
done
samples=(*.mrc *.001)
size=$(cat "${samples[@]}" | wc -c)
for _ in $(seq $((35000000 / size + 1))); do cat "${samples[@]}"; done >big.mrc

TIMEFORMAT='%3U %3S'
cpu() { { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ours="" theirs=""
for _ in $(seq "$RUNS"); do
    ours+="$(cpu "$TOOL" holdings big.mrc -o holdings.txt)"$'\n'
    rm -f holdings.txt
    theirs+="$(cpu yaz-marcdump -o line big.mrc)"$'\n'
done
a="$(median <<<"$ours")" b="$(median <<<"$theirs")"
echo "$(du -m big.mrc | cut -f1) MB: shelvo-marc holdings ${a} s, yaz-marcdump -o line ${b} s," \
     "ratio $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
