#!/usr/bin/perl
# Reads order records back as a library system's loader would, with
# MARC::Record: per record "NUMBER|TITLE|PRICE|QUANTITY|FUND" from the order
# field TAG and its subfield codes.
# usage: read_orders.pl usmarc|xml FILE TAG PRICE-CODE QUANTITY-CODE FUND-CODE
use strict;
use warnings;
use MARC::Batch;
use MARC::File::XML (BinaryEncoding => 'utf8', RecordFormat => 'USMARC');
binmode STDOUT, ':utf8';

my ($format, $file, $tag, $p, $q, $f) = @ARGV;
my $batch = MARC::Batch->new($format eq 'xml' ? 'XML' : 'USMARC', $file);
while (my $record = $batch->next()) {
    my $order = $record->field($tag);
    my $title = $record->subfield('245', 'a');
    utf8::decode($title) if $format ne 'xml';
    print join('|', $record->subfield('020', 'a') // '', $title, map { $order ? $order->subfield($_) // '' : '' } $p, $q, $f), "\n";
}
