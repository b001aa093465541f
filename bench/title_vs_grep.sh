#!/usr/bin/env bash
# title_vs_grep.sh BUILD [RECORDS] [ROUNDS]: on a generated holdings file of
# RECORDS records (5,000,000 unless told), the title search of the file read
# into memory (shelvo-lookup --keys, as the window searches) against
# LC_ALL=C grep -c -F over the same file, the two taking turns ROUNDS times
# (30 unless told). The key is a title part that about 1% of the records
# hold. Also the load and the book-number lookups of the same process.
set -euo pipefail
build=$(realpath "$1")
records=${2:-5000000}
rounds=${3:-30}
dir="$build/bench/title_vs_grep"
mkdir -p "$dir"
file="$dir/holdings-$records.txt"
[ -f "$file" ] || "$build/bench/make_holdings" "$file" "$records" >/dev/null

# The two-character title part whose share of a sample of titles is closest
# to 1%.
key=$(/usr/bin/python3 - "$file" <<'PY'
import collections, sys
titles = []
with open(sys.argv[1], 'rb') as f:
    f.readline()
    for _, line in zip(range(50000), f):
        fields = line.split(b'^^')
        if len(fields) > 2:
            titles.append(fields[1].decode('gbk', 'replace'))
counts = collections.Counter()
for t in titles:
    counts.update({t[i:i + 2] for i in range(len(t) - 1) if all('\u4e00' <= c <= '\u9fff' for c in t[i:i + 2])})
part = min(counts, key=lambda w: abs(counts[w] / len(titles) - 0.01))
sys.stdout.buffer.write(part.encode('gbk'))
PY
)

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
nanoseconds() { date +%s%N; }

coproc LOOKUP { "$build/tools/shelvo-lookup/shelvo-lookup" --keys "$file" title 2>"$dir/load.txt"; }
: >"$dir/grep.txt"
: >"$dir/memory.txt"
for ((i = 0; i < rounds; ++i)); do
    start=$(nanoseconds)
    matched=$(LC_ALL=C grep -c -F -- "$key" "$file")
    echo $((($(nanoseconds) - start) / 1000)) >>"$dir/grep.txt"
    printf '%s\n' "$key" >&"${LOOKUP[1]}"
    read -r found microseconds <&"${LOOKUP[0]}"
    echo "$microseconds" >>"$dir/memory.txt"
done
exec {LOOKUP[1]}>&-
wait

grep_us=$(median <"$dir/grep.txt")
memory_us=$(median <"$dir/memory.txt")
echo "$records records, $(stat -c %s "$file") bytes; $(cat "$dir/load.txt")"
echo "title part matched by $found records ($(awk -v f="$found" -v r="$records" 'BEGIN {printf "%.2f", 100 * f / r}')%), lines grep counts: $matched"
echo "median of $rounds rounds: title search in memory $memory_us us, grep -c -F $grep_us us, ratio $(awk -v a="$memory_us" -v b="$grep_us" 'BEGIN {printf "%.3f", a / b}')"

# Book-number lookups: numbers held (from the file) and not held.
{
    LC_ALL=C awk -F'\\^\\^' 'NR > 1 && NR % 25000 == 0 {print $1}' "$file"
    for ((i = 0; i < 200; ++i)); do echo "97870000$(printf '%05d' $i)"; done
} | "$build/tools/shelvo-lookup/shelvo-lookup" --keys "$file" isbn 2>/dev/null | awk '{print $2}' | sort -n >"$dir/isbn.txt"
count=$(wc -l <"$dir/isbn.txt")
echo "book-number lookups ($count): median $(median <"$dir/isbn.txt") us, 95th percentile $(awk -v n="$count" 'NR == int(n * 0.95 + 0.999) {print}' "$dir/isbn.txt") us"
