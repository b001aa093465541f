#!/bin/bash
# shelvo-marc holdings on real MARC files that Debian ships (and on a small
# synthetic CNMARC file in GBK): every book that Perl's MARC::Record reads
# from the same file must be found by shelvo-lookup in the holdings file, by
# its number (with its stock and price) or by a part of its title, and every
# record that is no book must be named as skipped. With a reference tool
# (the Linux one, when SHELVO-MARC is the Windows one run under Wine), each
# holdings file must also be byte for byte the reference's.
# usage: samples_test.sh SHELVO-MARC SHELVO-LOOKUP [REFERENCE-SHELVO-MARC]
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/marc_tool.sh" "$1"
LOOKUP="$2"
REFERENCE="${3:-}"
ZEBRA=/usr/share/doc/idzebra-2.0/examples
PERL_EXAMPLES=/usr/share/doc/libmarc-perl/examples
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# check NAME FILE FORMAT [PERL-OPTIONS...]: converts FILE and checks it.
check() {
    local name="$1" file="$2" format="$3"
    shift 3
    local holdings="$WORK/$name.txt" log="$WORK/$name.log"
    marc_tool holdings "$file" -o "$holdings" 2>"$log"
    local status=$?
    if [ -n "$REFERENCE" ]; then
        "$REFERENCE" holdings "$file" -o "$WORK/$name.reference.txt" 2>/dev/null
        if [ -e "$holdings" ] || [ -e "$WORK/$name.reference.txt" ]; then
            cmp -s "$holdings" "$WORK/$name.reference.txt" || fail "$name: the holdings differ from the reference tool's"
        fi
    fi
    local books=0 titles=0 skips=0
    while IFS=$'\037' read -r kind number part stock price; do
        case "$kind" in
        book)
            books=$((books + 1))
            local rows
            rows="$("$LOOKUP" --rows "$holdings" isbn "$number")"
            if ! awk -F'\t' -v part="$part" -v stock="$stock" -v price="$price" '
                    NF == 9 { gsub(/ /, "", $6); gsub(/ /, "", $7)
                              if ((part == "" || index($3, part) == 1) && $6 == stock && (price == "" || $7 == price)) ok = 1 }
                    END { exit !ok }' <<<"$rows"; then
                fail "$name: book $number ('$part', stock $stock, price $price) not found as expected: $rows"
            fi
            ;;
        title)
            titles=$((titles + 1))
            part="$number"
            [ ${#part} -ge 4 ] || continue
            if [ "$("$LOOKUP" "$holdings" title "$part" | tail -1)" -lt 1 ]; then
                fail "$name: no row for the title part '$part'"
            fi
            ;;
        skip*) skips=$((skips + 1)) ;;
        esac
    done < <(perl "$HERE/expected_holdings.pl" "$format" "$file" "$@" 2>/dev/null |
             sed -e 's/^title /title\t/' -e 's/^book /book\t/' -e 's/^skip /skip\t/' | tr '\t' '\037')
    # A file without a book gives no holdings file at all, and says so.
    if [ "$books" -eq 0 ] && [ "$titles" -eq 0 ]; then
        [ "$status" -eq 1 ] && grep -q 'no book record found' "$log" && [ ! -e "$holdings" ] ||
            fail "$name: no book in it, yet shelvo-marc ended with $status: $(tail -1 "$log")"
    else
        [ "$status" -eq 0 ] || fail "$name: shelvo-marc failed: $(cat "$log")"
    fi
    local named
    named="$(grep -cE 'skipped (a classification|an authority|a holdings|a community)' "$log")"
    [ "$named" -eq "$skips" ] || fail "$name: $skips records are no books, $named were named as skipped"
    [ $((books + titles + skips)) -gt 0 ] || fail "$name: Perl read no record"
    echo "$name: $books numbers, $titles titles, $skips skipped; $(tail -1 "$log")"
}

zcat "$ZEBRA/marc21/sample-marc.gz" >"$WORK/sample-marc.mrc"
check sample-marc "$WORK/sample-marc.mrc" usmarc
grep -q 'offset 23705: skipped 3 bytes that are no record' "$WORK/sample-marc.log" ||
    fail "sample-marc: the junk after the last record was not named"

check microlif "$PERL_EXAMPLES/microlif.001" usmarc
grep -q 'skipped a Ctrl-Z' "$WORK/microlif.log" || fail "microlif: the final Ctrl-Z was not named"
check specials "$PERL_EXAMPLES/specials.001" usmarc

for collection in collection-2 collection-opera-43 collection-clasmrc collection-namemrc collection-subjmrc; do
    zcat "$ZEBRA/marcxml/$collection.xml.gz" >"$WORK/$collection.xml"
    check "$collection" "$WORK/$collection.xml" xml
done
check collection-sandburg-1 "$ZEBRA/marcxml/collection-sandburg-1.xml" xml

# Synthetic: UNIMARC records written here in YAZ's line format and encoded
# in GBK by yaz-marcdump, as a Chinese library system would export them.
yaz-marcdump -i line -o marc -f UTF-8 -t GBK "$HERE/fixtures/cnmarc_synthetic.txt" >"$WORK/cnmarc.iso"
check cnmarc "$WORK/cnmarc.iso" usmarc 995,905 unimarc
for title in 数据结构 高等数学 符号; do
    key="$(printf '%s' "$title" | iconv -f UTF-8 -t GBK)"
    [ "$("$LOOKUP" "$WORK/cnmarc.txt" title "$key" | tail -1)" -ge 1 ] || fail "cnmarc: no row for $title"
done

# Synthetic: records as some library systems write them, with a field
# without subfields, the marks around a title's part to skip in sorting (C1
# controls in UTF-8, ESC H and ESC I in MARC-8) and a stray escape.
# iso2709 LEADER 'TAG TEXT'...: one ISO 2709 record, TEXT with Perl's escapes.
iso2709() {
    perl -e 'binmode STDOUT; my ($leader, @fields) = @ARGV; my ($dir, $data) = ("", "");
        for (@fields) {
            my ($tag, $text) = /^(...) (.*)$/s;
            $text = eval(qq("$text")) . "\x1e";
            $dir .= sprintf "%s%04d%05d", $tag, length $text, length $data;
            $data .= $text;
        }
        my $base = 24 + length($dir) + 1;
        substr($leader, 0, 5) = sprintf "%05d", $base + length($data) + 1;
        substr($leader, 12, 5) = sprintf "%05d", $base;
        print $leader, $dir, "\x1e", $data, "\x1d";' "$@"
}
{
    iso2709 '00000nam a2200000 a 4500' '020   \x1fa051512317X\x1fcUSD 7.50' \
        '245 14\x1fa\xc2\x98The \xc2\x9cdivine comedy /' '650  0Italian poetry' '952   \x1fbMAIN'
    iso2709 '00000nam  2200000 a 4500' '020   \x1fa0-7645-2043-X' '245 13\x1fa\x1bHLa \x1bIcasa\x1b nel bosco'
    iso2709 '00000ny   2200000   4500' '852   \x1fbMAIN'
} >"$WORK/odd.mrc"
check odd "$WORK/odd.mrc" usmarc
for said in 'offset 0: field 650 has no subfields; the rest of the record is read' \
            'field 245 has a stray escape, left out; the rest of the record is read' \
            'skipped a holdings record' '2 read in part, each named above'; do
    grep -qF "$said" "$WORK/odd.log" || fail "odd: not said: $said"
done
for title in "The divine comedy" "La casa nel bosco"; do
    [ "$("$LOOKUP" "$WORK/odd.txt" title "$title" | tail -1)" -ge 1 ] || fail "odd: no row for $title"
done

[ "$failures" -eq 0 ] && echo "all samples passed" || echo "$failures failures"
[ "$failures" -eq 0 ]
