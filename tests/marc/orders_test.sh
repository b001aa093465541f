#!/bin/bash
# shelvo-marc orders: the store's purchases read back with MARC::Record as
# the library systems read them (price, quantity and fund per record, in
# both formats, with Koha's and Evergreen's settings), and checked with
# marclint, which may report nothing; and what the tool never writes over.
# usage: orders_test.sh SHELVO-MARC (a Windows one is run under Wine)
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/marc_tool.sh" "$1"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Two purchases in code page 936: 数据结构 from 清华大学出版社, and one
# without a book number.
printf '4\r\n1^^9787302023685^^\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9^^\xc7\xe5\xbb\xaa\xb4\xf3\xd1\xa7\xb3\xf6\xb0\xe6\xc9\xe7^^25.80^^2\r\n3^^^^Rising tides^^Jove Books^^7.50^^12\r\n' >"$WORK/sel_book.dat"

# check NAME EXTENSION TAG P Q F [OPTIONS...]
check() {
    local name="$1" extension="$2" tag="$3" p="$4" q="$5" f="$6"
    shift 6
    local out="$WORK/$name.$extension"
    marc_tool orders "$WORK/sel_book.dat" -o "$out" "$@" 2>"$WORK/$name.log" || { fail "$name: $(cat "$WORK/$name.log")"; return; }
    local format=usmarc
    [ "$extension" = xml ] && format=xml
    local got expected
    got="$(perl "$HERE/read_orders.pl" "$format" "$out" "$tag" "$p" "$q" "$f")"
    expected="$(printf '9787302023685|数据结构.|25.80|2|%s\n|Rising tides.|7.50|12|%s' "$FUND" "$FUND")"
    [ "$got" = "$expected" ] || fail "$name: read back as
$got
expected
$expected"
    if [ "$format" = usmarc ]; then
        local lint
        lint="$(marclint "$out" 2>&1 | grep -vE '^\s*$|Recs +Errs|^-+|^ *2 +0 |^'"$out"'$|Wide character')"
        [ -z "$lint" ] || fail "$name: marclint says: $lint"
    else
        xmllint --noout "$out" || fail "$name: not well-formed XML"
    fi
    echo "$name: $(tail -1 "$WORK/$name.log")"
}

FUND="" check default mrc 970 p q f
FUND="" check default-xml xml 970 p q f
FUND=BOOKS check koha mrc 975 p q h --tag 975 --fund-code h --fund BOOKS
FUND=BOOKS check koha-xml xml 975 p q h --tag 975 --fund-code h --fund BOOKS
FUND=ADULT check evergreen mrc 970 p q f --fund ADULT --currency USD

# The vendor's catalogue adds authors, date and class number to the books it
# lists; the others stay as they were.
printf '\xca\xe9\xba\xc5,\xcc\xe2\xc3\xfb,\xd6\xf8\xd5\xdf,\xb3\xf6\xb0\xe6\xc4\xea,\xd6\xd0\xcd\xbc\xb7\xd6\xc0\xe0\xba\xc5\r\n978-7-302-02368-5,\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9,"\xd1\xcf\xce\xb5\xc3\xf4\xa3\xac\xce\xe2\xce\xb0\xc3\xf1",1997-04,TP311.12\r\n' >"$WORK/catalogue.csv"
for extension in mrc xml; do
    out="$WORK/catalogued.$extension"
    marc_tool orders "$WORK/sel_book.dat" --catalogue "$WORK/catalogue.csv" -o "$out" 2>"$WORK/catalogued.log" ||
        fail "--catalogue: $(cat "$WORK/catalogued.log")"
    format=usmarc
    [ "$extension" = xml ] && format=xml
    got="$(perl -e '
        use MARC::Batch;
        use MARC::File::XML (BinaryEncoding => "utf8", RecordFormat => "USMARC");
        binmode STDOUT, ":utf8";
        my $batch = MARC::Batch->new($ARGV[0] eq "xml" ? "XML" : "USMARC", $ARGV[1]);
        while (my $r = $batch->next()) {
            my @f = map { my $v = $_ // ""; utf8::decode($v) if $ARGV[0] ne "xml"; $v }
                    scalar $r->subfield("100", "a"), join(";", map { $_->subfield("a") } $r->field("700")),
                    scalar $r->subfield("264", "c"), scalar $r->subfield("084", "a"),
                    scalar $r->subfield("084", "2"), $r->field("245")->indicator(1);
            print join("|", @f), "\n";
        }' "$format" "$out")"
    expected="$(printf '严蔚敏|吴伟民|1997-04|TP311.12|clc|1\n|||||0')"
    [ "$got" = "$expected" ] || fail "--catalogue $extension: read back as
$got
expected
$expected"
done
marclint "$WORK/catalogued.mrc" 2>&1 | grep -vE '^\s*$|Recs +Errs|^-+|^ *2 +0 |catalogued.mrc$|Wide character' |
    grep . && fail "--catalogue: marclint complains"
marc_tool orders "$WORK/sel_book.dat" --catalogue "$WORK/sel_book.dat" -o "$WORK/not.mrc" 2>"$WORK/not.log" &&
    fail "a store taken as a catalogue"
grep -q "catalogue" "$WORK/not.log" || grep -q "征订目录" "$WORK/not.log" || fail "--catalogue refusal unclear: $(cat "$WORK/not.log")"

# A failure names the file as it was given, in UTF-8 like every message, on
# every system.
marc_tool orders "$WORK/sel_book.dat" --catalogue "$WORK/没有的 目录.csv" -o "$WORK/none.mrc" 2>"$WORK/none.log" &&
    fail "orders with a catalogue that is not there"
expected="shelvo-marc: $WORK/没有的 目录.csv: File not found."
told="$(tr -d '\r' <"$WORK/none.log")"  # Windows ends the line with CR LF
[ "$told" = "$expected" ] || fail "a missing catalogue told as '$told', not '$expected'"

# A fund that an order field cannot hold is refused, and nothing written.
for fund in "$(printf 'A\037B')" "$(printf 'F%.0s' $(seq 101))"; do
    marc_tool orders "$WORK/sel_book.dat" --fund "$fund" -o "$WORK/refused.mrc" 2>/dev/null && fail "--fund ${fund:0:10}... taken"
done
[ -e "$WORK/refused.mrc" ] && fail "a refused order file was written"

# Nothing is written over the store, an input or a device, and a failure
# leaves the file as it was.
cp "$WORK/sel_book.dat" "$WORK/store.copy"
marc_tool orders "$WORK/default.mrc" -o "$WORK/default.mrc" 2>/dev/null && fail "orders read and wrote one file"
marc_tool holdings "$WORK/default.mrc" -o "$WORK/default.mrc" 2>/dev/null && fail "holdings wrote over its input"
marc_tool holdings "$WORK/default.mrc" -o "$WORK/sel_book.dat" 2>/dev/null && fail "holdings wrote over the store"
case "$MARC_TOOL" in
*.exe)
    for device in NUL CON COM1; do
        marc_tool holdings "$WORK/default.mrc" -o "$device" 2>/dev/null </dev/null && fail "holdings wrote to $device"
    done
    ;;
*)
    mkfifo "$WORK/pipe.txt"
    marc_tool holdings "$WORK/default.mrc" -o "$WORK/pipe.txt" 2>/dev/null && fail "holdings replaced a pipe"
    [ -p "$WORK/pipe.txt" ] || fail "the pipe was replaced"
    ;;
esac
cmp -s "$WORK/sel_book.dat" "$WORK/store.copy" || fail "the store changed"
marc_tool holdings "$WORK/default.mrc" -o "$WORK/holdings.txt" 2>/dev/null || fail "the order file did not convert"
marc_tool --help | grep -q '^usage: shelvo-marc holdings' || fail "--help shows no usage"

# Without a store named, the one beside the tool, as the window keeps it.
mkdir "$WORK/程序"
cp "$MARC_TOOL" "$WORK/程序/"
cp "$WORK/sel_book.dat" "$WORK/程序/"
MARC_TOOL="$WORK/程序/$(basename "$MARC_TOOL")"
(cd "$SCRATCH" && marc_tool orders -o "$WORK/beside.xml" 2>/dev/null) || fail "no orders from the store beside the tool"
[ "$(perl "$HERE/read_orders.pl" xml "$WORK/beside.xml" 970 p q f | wc -l)" -eq 2 ] ||
    fail "the orders from the store beside the tool are not its two purchases"

[ "$failures" -eq 0 ] && echo "all order files passed"
[ "$failures" -eq 0 ]
