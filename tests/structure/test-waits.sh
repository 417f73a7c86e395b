#!/usr/bin/env bash
# No test may depend on the machine's speed: on a loaded two-core machine a
# fixed sleep is too short and a wait of a few seconds runs out. This check
# fails, naming file and line, on a test source under <tree>/tests that
#   - sleeps a fixed time: qWait(, qSleep(, msleep(, usleep(, sleep(,
#     sleep_for(, sleep_until(, nanosleep(, QThread::sleep(;
#   - waits for a condition, a window, a child process or a signal with a
#     bound below 60 s or none at all (Qt's defaults are 5 s and 30 s):
#     qWaitFor(, qWaitForWindowExposed(, qWaitForWindowActive(,
#     waitForStarted(, waitForFinished(, waitForReadyRead(; a bound named
#     after testsupport's patience (support/Wait.h) passes.
# A wait returns as soon as its condition holds, so a generous bound costs a
# passing test nothing. Where a fixed time is the point (a moment at random,
# a check that nothing happens), the line or the one above carries the
# marker "wait-ok:" with the reason in a comment (or the comment lines right
# above it do).
#
#   test-waits.sh <tree>
set -euo pipefail
tree=${1:?usage: test-waits.sh <tree>}
cd "$tree"
mapfile -d '' files < <(find tests -path 'tests/structure/*-probe' -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || {
  echo "No test sources under $tree/tests" >&2
  exit 1
}
exec perl -e '
use strict;
use warnings;
my $least = 60000;
my $problems = 0;
my $sleeps = qr/\b(?:qWait|qSleep|msleep|usleep|sleep|sleep_for|sleep_until|nanosleep)\s*\(/;
my $waits = qr/\b(qWaitFor(?:WindowExposed|WindowActive)?|waitForStarted|waitForFinished|waitForReadyRead)\s*\(/;
for my $file (@ARGV) {
    open(my $in, "<", $file) or die "$file: $!";
    my @lines = <$in>;
    close $in;
    my $text = join("", @lines);
    # The offset each line starts at, to name the line of a match.
    my @starts = (0);
    push @starts, $starts[-1] + length($_) for @lines;
    my $lineOf = sub {
        my ($at) = @_;
        my ($lo, $hi) = (0, $#starts);
        while ($lo < $hi) {
            my $mid = int(($lo + $hi + 1) / 2);
            if ($starts[$mid] <= $at) { $lo = $mid } else { $hi = $mid - 1 }
        }
        return $lo;
    };
    # The marker on the line itself or in the comment lines right above it.
    my $excused = sub {
        my ($n) = @_;
        return 1 if $lines[$n] =~ m{//.*\bwait-ok:\s*\S};
        for (my $i = $n - 1; $i >= 0 && $lines[$i] =~ m{^\s*//}; --$i) {
            return 1 if $lines[$i] =~ m{\bwait-ok:\s*\S};
        }
        return 0;
    };
    my $inComment = sub {
        my ($n, $at) = @_;
        my $before = substr($lines[$n], 0, $at - $starts[$n]);
        return $before =~ m{//} || $before =~ m{^\s*\*};
    };
    my $say = sub {
        my ($n, $what) = @_;
        return if $excused->($n);
        printf "%s:%d: %s\n", $file, $n + 1, $what;
        $problems++;
    };
    while ($text =~ /$sleeps/g) {
        my $at = $-[0];
        my $n = $lineOf->($at);
        next if $inComment->($n, $at);
        my $call = substr($text, $at, $+[0] - $at);
        $call =~ s/\s+//g;
        $say->($n, "$call sleeps a fixed time: wait for the condition with a generous bound "
                 . "(QTest::qWaitFor(..., testsupport::kPatience)), or say why none can do (wait-ok: <reason>)");
    }
    pos($text) = 0;
    while ($text =~ /$waits/g) {
        my ($name, $at, $open) = ($1, $-[0], $+[0]);
        my $n = $lineOf->($at);
        next if $inComment->($n, $at);
        # The arguments up to the matching parenthesis.
        my ($depth, $i, $arg) = (1, $open, "");
        my @args;
        while ($i < length($text) && $depth > 0) {
            my $c = substr($text, $i++, 1);
            if ($c eq "(" || $c eq "[" || $c eq "{") { $depth++ }
            elsif ($c eq ")" || $c eq "]" || $c eq "}") { $depth--; last if $depth == 0 }
            elsif ($c eq "," && $depth == 1) { push @args, $arg; $arg = ""; next }
            $arg .= $c;
        }
        push @args, $arg if $arg =~ /\S/;
        my $needed = $name =~ /^qWaitFor/ ? 2 : 1;
        if (@args < $needed) {
            $say->($n, "$name( without a bound waits only Qt\x27s default: give testsupport::kPatience");
            next;
        }
        (my $bound = $args[-1]) =~ s/\s+//g;
        next if $bound =~ /Patience/;
        (my $digits = $bound) =~ s/\x27//g;
        if ($digits =~ /^\d+$/ && $digits >= $least) {
            next;
        }
        $say->($n, "$name( waits at most $bound: a loaded machine can take longer; give testsupport::kPatience");
    }
}
if ($problems) {
    print "$problems waits depend on the machine\x27s speed\n";
    exit 1;
}
print "No test waits on the machine\x27s speed\n";
' "${files[@]}"
