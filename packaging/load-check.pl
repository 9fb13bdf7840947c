#!/usr/bin/perl
# Loads a plug-in library the way a host does, with every symbol bound at
# once (a missing library or symbol version fails here), and looks up its
# entry point. Needs only perl-base, so that it runs in a bare root.
# Usage: perl load-check.pl LIBRARY SYMBOL [SYMBOL ...]   (one must exist)
use strict;
use warnings;
use DynaLoader;

my ($library, @symbols) = @ARGV;
die "usage: load-check.pl LIBRARY SYMBOL...\n" unless defined $library && @symbols;
$ENV{PERL_DL_NONLAZY} = 1; # read by dl_load_file: RTLD_NOW
my $handle = DynaLoader::dl_load_file($library, 0)
  or die "cannot load $library: " . DynaLoader::dl_error() . "\n";
for my $symbol (@symbols) {
  if (DynaLoader::dl_find_symbol($handle, $symbol)) {
    print "$library: loaded, $symbol found\n";
    exit 0;
  }
}
die "$library: loaded, but none of @symbols found\n";
