#!/usr/bin/env bash
# No test may depend on the machine's speed: on a loaded two-core machine a
# fixed sleep is too short, a wait of a few seconds runs out and a timer
# fires before (or after) what it was meant to meet. This check fails,
# naming file, line and rule, on a test source under <tree>/tests that
#   [sleep]    sleeps a fixed time: qWait(, qSleep(, msleep(, usleep(,
#              sleep(, sleep_for(, sleep_until(, nanosleep(,
#              QThread::sleep(, waitProcessingEvents(, or a ::poll(,
#              ppoll( or epoll_wait( step with a timeout (0 and -1 pass);
#   [wait]     waits for a condition, a window, a child process, a signal,
#              a future or a lock with a bound below 60 s or none at all
#              (Qt's defaults are 5 s and 30 s): qWaitFor(,
#              qWaitForWindowExposed(, qWaitForWindowActive(, waitForStarted(,
#              waitForFinished(, waitForReadyRead(, waitForBytesWritten(,
#              waitForConnected(, waitForDisconnected(, waitForNewConnection(,
#              a QSignalSpy's wait(, QTRY_*( (their _WITH_TIMEOUT forms with
#              such a bound), wait_for(, tryLock(, try_lock_for(,
#              tryAcquire( (a bound of 0, which waits not at all, passes);
#   [timer]    lets a timer decide what the test sees: QTimer::singleShot(
#              with a delay (0, the next turn of the event loop, passes);
#   [clock]    compares an elapsed time with a bound below 60 s: a
#              QElapsedTimer's elapsed(), nsecsElapsed(), hasExpired(,
#              remainingTime(), a steady, system or high-resolution clock's
#              now(), a QDeadlineTimer( (a loop that runs for a fixed time
#              does less on a loaded machine; a check of how long something
#              took fails on one);
#   [duration] gives a std::chrono duration below 60 s (other than 0) to
#              anything: a lock, a deadline, a wait of the product's own.
# A bound is a literal (1'000, 30 * 1000, std::chrono::seconds(5), 5s) or a
# constant the file gives one; a bound named after testsupport's patience
# (support/Wait.h) passes. A wait returns as soon as its condition holds, so
# a generous bound costs a passing test nothing. Where a fixed time is the
# point (a moment at random, the step of a poll whose bound is the
# patience), the line or the one above carries the marker "wait-ok:" with
# the reason in a comment (or the comment lines right above it do).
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
my $sleeps = qr/\b(?:qWait|qSleep|msleep|usleep|sleep|sleep_for|sleep_until|nanosleep|waitProcessingEvents)\s*\(/;
my $polls = qr/(?:(?<![\w.>])::poll|\bppoll|\bepoll_wait)\s*\(/;
my $waits = qr/\b(qWaitFor(?:WindowExposed|WindowActive)?|waitForStarted|waitForFinished|waitForReadyRead|waitForBytesWritten|waitForConnected|waitForDisconnected|waitForNewConnection|wait_for|tryLock|try_lock_for|tryAcquire)\s*\(/;
my $trys = qr/\bQTRY_(\w+?)(_WITH_TIMEOUT)?\s*\(/;
my $timers = qr/\bQTimer::singleShot\s*\(/;
my $clocks = qr/(?:\.|->)\s*(?:elapsed|nsecsElapsed|remainingTime)\s*\(\s*\)|(?:\.|->)\s*hasExpired\s*\(|\b(?:steady_clock|system_clock|high_resolution_clock)::now\s*\(\s*\)|\bQDeadlineTimer\s*[({]/;
my $units = qr/(?:std::)?(?:chrono::)?(milliseconds|seconds|minutes|hours|microseconds|nanoseconds)/;
my %perUnit = (milliseconds => 1, seconds => 1000, minutes => 60000, hours => 3600000,
               microseconds => 0.001, nanoseconds => 0.000001,
               ms => 1, s => 1000, min => 60000, h => 3600000, us => 0.001, ns => 0.000001);
my $comparisons = qr/^(?:EXPECT|ASSERT)_(?:LT|LE|GT|GE|EQ|NE|NEAR)$|^QCOMPARE|^QVERIFY/;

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
    # The constants the file gives a value: a bound may be named.
    my %constants;
    while ($text =~ /\b(?:constexpr|const)\s+[\w:<>]+\s+(\w+)\s*(?:=\s*([^;{}]+?)|\{([^;{}]+?)\})\s*;/g) {
        $constants{$1} = defined $2 ? $2 : $3;
    }
    # A bound in milliseconds; "patience" for one named after it; undef for
    # one that is no literal the file spells out.
    my $boundMs;
    $boundMs = sub {
        my ($expr, $depth) = @_;
        return undef if $depth > 4;
        (my $e = $expr) =~ s/\s+//g;
        return "patience" if $e =~ /Patience/;
        $e =~ s/\x27//g;
        $e =~ s/^\((.*)\)$/$1/;
        $e =~ s/^static_cast<[^>]*>\((.*)\)$/$1/;
        if ($e =~ /^$units(?:\((.*)\)|\{(.*)\})$/) {
            my ($unit, $count) = ($1, defined $2 ? $2 : $3);
            my $n = $boundMs->($count, $depth + 1);
            return $n if !defined $n || $n eq "patience";
            return $n * $perUnit{$unit};
        }
        return $1 * $perUnit{$2} if $e =~ /^(\d+(?:\.\d+)?)(ms|s|min|h|us|ns)$/;
        return $1 + 0 if $e =~ /^(\d+(?:\.\d+)?)(?:[uU]?[lL]{0,2})$/;
        if ($e =~ /^([^*]+)\*(.+)$/) {
            my ($left, $right) = ($1, $2);
            my ($a, $b) = ($boundMs->($left, $depth + 1), $boundMs->($right, $depth + 1));
            return undef if !defined $a || !defined $b || $a eq "patience" || $b eq "patience";
            return $a * $b;
        }
        (my $name = $e) =~ s/^(?:\w+::)+//;
        return $boundMs->($constants{$name}, $depth + 1) if $name =~ /^\w+$/ && exists $constants{$name};
        return undef;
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
    my %said;
    my $say = sub {
        my ($n, $rule, $what) = @_;
        return if $excused->($n) || $said{$n}++;
        printf "%s:%d: [%s] %s\n", $file, $n + 1, $rule, $what;
        $problems++;
    };
    # The arguments of the call whose "(" ends at `open`, split at its commas.
    my $argsAt = sub {
        my ($open) = @_;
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
        return @args;
    };
    # Every match of `re` outside a comment: its line, start and end.
    my $each = sub {
        my ($re, $body) = @_;
        pos($text) = 0;
        while ($text =~ /$re/g) {
            my ($at, $end) = ($-[0], $+[0]);
            my @groups = map { defined $_ ? $_ : "" } ($1, $2);
            my $n = $lineOf->($at);
            next if $inComment->($n, $at);
            my $keep = pos($text);
            $body->($n, $at, $end, @groups);
            pos($text) = $keep;
        }
    };
    my $short = sub {
        my ($ms) = @_;
        return defined $ms && $ms ne "patience" && $ms > 0 && $ms < $least;
    };

    $each->($sleeps, sub {
        my ($n, $at, $end) = @_;
        (my $call = substr($text, $at, $end - $at)) =~ s/\s+//g;
        $say->($n, "sleep", "$call sleeps a fixed time: wait for the condition with a generous bound "
                 . "(QTest::qWaitFor(..., testsupport::kPatience)), or say why none can do (wait-ok: <reason>)");
    });
    $each->($polls, sub {
        my ($n, $at, $end) = @_;
        my @args = $argsAt->($end);
        (my $timeout = @args ? $args[-1] : "") =~ s/\s+//g;
        return if $timeout eq "0" || $timeout eq "-1";
        (my $call = substr($text, $at, $end - $at)) =~ s/\s+//g;
        $say->($n, "sleep", "$call sleeps up to $timeout: wait for the condition with a generous bound, "
                 . "or say why none can do (wait-ok: <reason>)");
    });
    $each->($waits, sub {
        my ($n, $at, $end, $name) = @_;
        my @args = $argsAt->($end);
        my $needed = $name =~ /^qWaitFor/ ? 2 : 1;
        if ($name =~ /^(?:tryLock|try_lock_for|tryAcquire)$/) {
            # Without its bound it waits not at all.
            return if @args < ($name eq "tryAcquire" ? 2 : 1);
            my $ms = $boundMs->($args[-1], 0);
            return if defined $ms && ($ms eq "patience" || $ms == 0 || $ms >= $least);
        } elsif (@args < $needed) {
            $say->($n, "wait", "$name( without a bound waits only Qt\x27s default: give testsupport::kPatience");
            return;
        } elsif ($name eq "wait_for") {
            # A future takes the duration, a condition variable the lock first.
            for my $arg (@args) {
                my $ms = $boundMs->($arg, 0);
                return if defined $ms && ($ms eq "patience" || $ms >= $least);
            }
        } else {
            my $ms = $boundMs->($args[-1], 0);
            return if defined $ms && ($ms eq "patience" || $ms >= $least);
        }
        (my $bound = $args[-1]) =~ s/\s+//g;
        $say->($n, "wait", "$name( waits at most $bound: a loaded machine can take longer; give testsupport::kPatience");
    });
    # A QSignalSpy waits for its signal 5 s unless told otherwise.
    my %spies;
    while ($text =~ /\bQSignalSpy\s*(?:\*\s*)?(\w+)\s*[({;=]/g) {
        $spies{$1} = 1;
    }
    for my $spy (sort keys %spies) {
        $each->(qr/\b\Q$spy\E\s*(?:\.|->)\s*wait\s*\(/, sub {
            my ($n, $at, $end) = @_;
            my @args = $argsAt->($end);
            if (!@args) {
                $say->($n, "wait", "$spy.wait( without a bound waits only Qt\x27s default: give testsupport::kPatience");
                return;
            }
            my $ms = $boundMs->($args[0], 0);
            return if defined $ms && ($ms eq "patience" || $ms >= $least);
            (my $bound = $args[0]) =~ s/\s+//g;
            $say->($n, "wait", "$spy.wait( waits at most $bound: a loaded machine can take longer, and a signal "
                     . "that must not come is shown by one that must, after it; give testsupport::kPatience");
        });
    }
    $each->($trys, sub {
        my ($n, $at, $end, $name, $timeout) = @_;
        if ($timeout eq "") {
            $say->($n, "wait", "QTRY_$name( waits only Qt\x27s default 5 s: give testsupport::kPatience "
                     . "(QTRY_${name}_WITH_TIMEOUT)");
            return;
        }
        my @args = $argsAt->($end);
        my $ms = @args ? $boundMs->($args[-1], 0) : undef;
        return if defined $ms && ($ms eq "patience" || $ms >= $least);
        (my $bound = @args ? $args[-1] : "") =~ s/\s+//g;
        $say->($n, "wait", "QTRY_${name}_WITH_TIMEOUT( waits at most $bound: a loaded machine can take longer; "
                 . "give testsupport::kPatience");
    });
    $each->($timers, sub {
        my ($n, $at, $end) = @_;
        my @args = $argsAt->($end);
        my $ms = @args ? $boundMs->($args[0], 0) : undef;
        return if defined $ms && ($ms eq "patience" || $ms == 0);
        (my $delay = @args ? $args[0] : "") =~ s/\s+//g;
        $say->($n, "timer", "QTimer::singleShot($delay, ...) lets a timer decide what the test sees: act when "
                 . "the condition holds (a poll, or a signal), or say why a moment is the point (wait-ok: <reason>)");
    });
    # What a clock read is compared with: the operands around it up to the
    # nearest comma, "&&", "||", ";" or bracket it lies in; the whole
    # argument list of a comparison macro.
    $each->($clocks, sub {
        my ($n, $at, $end) = @_;
        my $read = substr($text, $at, $end - $at);
        my ($from, $to) = ($at, $end);
        if ($read =~ /(?:hasExpired|QDeadlineTimer)\s*[({]$/) {
            my @args = $argsAt->($end);
            my $ms = @args ? $boundMs->($args[0], 0) : undef;
            return if !$short->($ms);
            (my $call = $read) =~ s/\s+//g;
            $say->($n, "clock", "$call$args[0]) is a bound of $ms ms: a loaded machine can take longer; "
                     . "wait for the condition with testsupport::kPatience");
            return;
        }
        my $depth = 0;
        for ($from = $at - 1; $from >= 0; --$from) {
            my $c = substr($text, $from, 1);
            if ($c eq ")" || $c eq "]") { $depth++; next }
            if ($c eq "(" || $c eq "[") {
                if ($depth-- > 0) { next }
                my $macro = substr($text, 0, $from) =~ /(\w+)\s*$/ ? $1 : "";
                if ($macro =~ $comparisons) {
                    my $region = join(",", $argsAt->($from + 1));
                    $region =~ s/\Q$read\E//;
                    for my $operand ($region =~ /([\w:\x27.{}()*]+)/g) {
                        my $ms = $boundMs->($operand, 0);
                        next if !$short->($ms);
                        return $say->($n, "clock", "$macro of an elapsed time with $ms ms: how long a step "
                                    . "takes is the machine\x27s; wait for the condition with testsupport::kPatience");
                    }
                    return;
                }
                last;
            }
            next if $depth > 0;
            last if $c =~ /[;{},?]/ || substr($text, $from - 1, 2) =~ /^(?:&&|\|\|)$/;
        }
        $depth = 0;
        for ($to = $end; $to < length($text); ++$to) {
            my $c = substr($text, $to, 1);
            if ($c eq "(" || $c eq "[") { $depth++; next }
            if ($c eq ")" || $c eq "]") { last if $depth-- == 0; next }
            next if $depth > 0;
            last if $c =~ /[;{},?]/ || substr($text, $to, 2) =~ /^(?:&&|\|\|)$/;
        }
        my $whole = substr($text, $from + 1, $to - $from - 1);
        (my $region = $whole) =~ s/\Q$read\E//;
        return if $region !~ /(?:^|[^<>=!-])(?:[<>]=?|[=!]=)(?:[^<>=]|$)/;
        for my $operand ($region =~ /([\w:\x27.{}()*]+)/g) {
            my $ms = $boundMs->($operand, 0);
            next if !$short->($ms);
            (my $shown = $whole) =~ s/\s+/ /g;
            $shown =~ s/^ | $//g;
            $say->($n, "clock", "an elapsed time compared with $ms ms ($shown): a loaded machine takes "
                     . "longer; wait for the condition with testsupport::kPatience, or count steps");
            return;
        }
    });
    $each->(qr/\b$units\s*[({]/, sub {
        my ($n, $at, $end) = @_;
        my @args = $argsAt->($end);
        my $ms = $boundMs->(substr($text, $at, $end - $at) . (@args ? $args[0] : "") . ")", 0);
        return if !$short->($ms);
        $say->($n, "duration", "a duration of $ms ms: a lock, a deadline or a wait a loaded machine can run "
                 . "out of; give testsupport::kPatience");
    });
}
if ($problems) {
    print "$problems waits depend on the machine\x27s speed\n";
    exit 1;
}
print "No test waits on the machine\x27s speed\n";
' "${files[@]}"
