#!/usr/bin/perl
# What a holdings file made from MARC records must let the window find,
# read with MARC::Record (independently of the program): per record one line
#   book NUMBER TAB TITLE-PART TAB STOCK TAB PRICE   (a book with a number)
#   title TITLE-PART                                 (a book without one)
#   skip TYPE                                        (not a book: w, x, y, z, ...)
# usage: expected_holdings.pl usmarc|xml FILE [ITEM-TAGS] [unimarc]
use strict;
use warnings;
use MARC::Batch;
use MARC::File::XML (BinaryEncoding => 'utf8', RecordFormat => 'USMARC');

my ($format, $file, $items, $unimarc) = @ARGV;
my @itemTags = split /,/, ($items // ($unimarc ? '995,905' : '952,852'));
my ($numberTag, $titleTag, $priceCode) = $unimarc ? ('010', '200', 'd') : ('020', '245', 'c');
my $batch = MARC::Batch->new($format eq 'xml' ? 'XML' : 'USMARC', $file);
$batch->strict_off();
$batch->warnings_off();

# A ten-character number becomes 978, its nine digits and a new check digit.
sub normalise {
    my ($value) = @_;
    $value =~ s/^\s+//;
    my ($number) = $value =~ /^([0-9Xx-]*)/;
    $number =~ s/-//g;
    if ($number =~ /^(\d{9}).$/) {
        my $body = "978$1";
        my $sum = 0;
        my @d = split //, $body;
        $sum += $d[$_] * ($_ % 2 ? 3 : 1) for 0 .. 11;
        return $body . ((10 - $sum % 10) % 10);
    }
    return $number =~ /^\d{13}$/ ? $number : '';
}

while (my $record = $batch->next()) {
    my $type = substr($record->leader(), 6, 1);
    if ($type =~ /[qu-z]/) { print "skip $type\n"; next; }
    my $title = $record->subfield($titleTag, 'a') // '';
    $title =~ s/[\s\/:;=,.]+$//;
    $title =~ s/^[\s\/:;=,.]+//;
    # A part of the title that every encoding leaves alone.
    my ($part) = $title =~ /^([\x20-\x7e]{0,12})/;
    $part =~ s/\s+$//;
    my $stock = 0;
    for my $tag (@itemTags) { my @f = $record->field($tag); if (@f) { $stock = scalar @f; last; } }
    my $price = '';
    for my $field ($record->field($numberTag)) {
        my $c = $field->subfield($priceCode);
        if (defined $c && $c =~ /(\d+(?:\.\d+)?)/) { $price = $1; last; }
    }
    my %seen;
    my @numbers = grep { $_ ne '' && !$seen{$_}++ } map { normalise($_->subfield('a') // '') } $record->field($numberTag);
    if (@numbers) { print "book $_\t$part\t$stock\t$price\n" for @numbers; }
    else { print "title $part\n"; }
}
