#!/usr/bin/env bash
# Says at once, and exits 1, when Rovana would find no display for its
# windows, with what to do; scripts/run.sh asks before it installs or builds
# anything. It asks the display server itself, without Qt or the X tools,
# which a fresh machine does not have yet: a connection to the X server's
# socket (/tmp/.X11-unix/X<n>, or TCP port 6000 + <n> for host:<n>) and an X
# client's connection set-up there, as Rovana's would be, or a connection to
# the Wayland compositor's socket.
# A platform that needs no display server (QT_QPA_PLATFORM=offscreen, ...)
# passes.
set -euo pipefail

headless='xvfb-run -a -s "-screen 0 1280x900x24 +extension GLX" scripts/run.sh'
if ! command -v xvfb-run >/dev/null 2>&1; then
  headless="scripts/install-deps.sh && $headless"
fi

refuse() {
  echo "$*" >&2
  exit 1
}

# The Perl sub both checks below open a server's socket with: a local
# socket also in the abstract namespace (as the X library tries it), else
# each address of a host and port; undef when nothing answers.
perl_open_socket='
sub open_socket {
  my ($kind, $where, $port) = @_;
  if ($kind eq "unix") {
    for my $name ($where, "\0$where") {
      socket(my $s, PF_UNIX, SOCK_STREAM, 0) or return undef;
      return $s if connect($s, pack_sockaddr_un($name));
    }
    return undef;
  }
  my ($err, @found) = getaddrinfo($where, $port, {socktype => SOCK_STREAM});
  return undef if $err;
  for my $a (@found) {
    socket(my $s, $a->{family}, $a->{socktype}, $a->{protocol}) or next;
    return $s if connect($s, $a->{addr});
  }
  return undef;
}'

# connects unix PATH | tcp HOST PORT: whether a server accepts a connection
# there. Unknown without perl (always there on Debian): yes.
connects() {
  if ! command -v perl >/dev/null 2>&1; then
    return 0
  fi
  perl -MSocket=:DEFAULT,:addrinfo -e "$perl_open_socket"'
    my ($kind, $where, $port) = @ARGV;
    $SIG{ALRM} = sub { exit 1 };
    alarm 5;
    exit(open_socket($kind, $where, $port) ? 0 : 1);' "$@"
}

# x_client unix PATH NUMBER | tcp HOST PORT NUMBER: opens an X client
# connection as the X library does (the connection set-up, with the
# session's cookie from XAUTHORITY or ~/.Xauthority when there is one) and
# prints the server's refusal when it refuses this user. A server can take
# the socket's connection and still refuse the client: without the
# session's cookie (after su, or sudo without XAUTHORITY) Rovana would stop
# only at its start, after the install and the build. Unknown without perl:
# yes.
x_client() {
  if ! command -v perl >/dev/null 2>&1; then
    return 0
  fi
  perl -MSocket=:DEFAULT,:addrinfo -e "$perl_open_socket"'
    my ($kind, $where, $port, $number) = @ARGV;
    $number = $port if $kind eq "unix";
    $SIG{ALRM} = sub { print "the server did not answer"; exit 1 };
    alarm 10;
    # The cookies of the authority file for this display number (or any).
    my @cookies;
    my $file = $ENV{XAUTHORITY} || (($ENV{HOME} // "") . "/.Xauthority");
    if (open(my $f, "<:raw", $file)) {
      local $/;
      my $all = <$f>;
      my $p = 0;
      my $field = sub {
        return undef if $p + 2 > length($all);
        my $n = unpack("n", substr($all, $p, 2));
        my $v = substr($all, $p + 2, $n);
        $p += 2 + $n;
        return $v;
      };
      while ($p + 2 <= length($all)) {
        $p += 2; # the address family
        my ($address, $display, $name, $data) = map { $field->() } 1 .. 4;
        last unless defined $data;
        push @cookies, [$name, $data] if $display eq "" || $display eq $number;
      }
    }
    my $open = sub { open_socket($kind, $where, $port) };
    my $pad = sub { my $v = shift; $v . ("\0" x ((4 - length($v) % 4) % 4)) };
    my $why = "it closed the connection";
    # Each cookie in turn, then none (a server that lets this user in by name).
    for my $auth (@cookies, ["", ""]) {
      my $s = $open->() or do { print "nothing answers"; exit 1 };
      my ($name, $data) = @$auth;
      my $setup = pack("a1 x v v v v x2", "l", 11, 0, length($name), length($data))
        . $pad->($name) . $pad->($data);
      syswrite($s, $setup) == length($setup) or next;
      my $head = "";
      while (length($head) < 8) {
        my $got = sysread($s, my $more, 8 - length($head));
        last unless $got;
        $head .= $more;
      }
      next if length($head) < 8;
      my $status = ord(substr($head, 0, 1));
      exit 0 if $status == 1;
      my $length = unpack("v", substr($head, 6, 2)) * 4;
      my $reason = "";
      while (length($reason) < $length) {
        my $got = sysread($s, my $more, $length - length($reason));
        last unless $got;
        $reason .= $more;
      }
      if ($status == 0) {
        $reason = substr($reason, 0, ord(substr($head, 1, 1)));
      }
      $reason =~ s/[\0\s]+$//;
      $why = $reason eq "" ? "it refused the client" : $reason;
    }
    print $why;
    exit 1;' "$@"
}

x_display() {
  local name=$DISPLAY host number socket
  host=${name%:*}
  number=${name##*:}
  number=${number%%.*}
  if [[ "$name" != *:* ]] || ! [[ "$number" =~ ^[0-9]+$ ]]; then
    refuse "DISPLAY=$name names no display (the form is :0 or host:0). Start Rovana from a terminal of your desktop session, which sets DISPLAY, or run it headless: $headless"
  fi
  host=${host#tcp/}
  local where=(tcp "$host" $((6000 + number)))
  if [ -z "$host" ] || [ "$host" = unix ]; then
    socket="/tmp/.X11-unix/X$number"
    where=(unix "$socket")
    connects unix "$socket" ||
      refuse "DISPLAY=$name names no running X server (nothing answers at $socket). Start Rovana from a terminal of your desktop session, which sets DISPLAY, or run it headless: $headless"
  else
    connects tcp "$host" $((6000 + number)) ||
      refuse "DISPLAY=$name names no running X server (nothing answers at $host, port $((6000 + number))). Check the SSH connection's X forwarding (ssh -X) or the server, or run Rovana headless: $headless"
  fi
  local why
  why=$(x_client "${where[@]}" "$number") && return 0
  refuse "The X server of DISPLAY=$name refuses $(id -un)'s programs ($why): without the desktop session's cookie (XAUTHORITY unset or wrong, as after su or sudo), Rovana cannot open a window. Start it as the user of the desktop session, or give this user the session's cookie (XAUTHORITY=<that user's home>/.Xauthority), or let it in from the session (xhost +SI:localuser:$(id -un)), or run it headless: $headless"
}

wayland_installed() {
  dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed'
}

wayland_display() {
  local name=${WAYLAND_DISPLAY:-wayland-0} socket
  socket=$name
  if [[ "$name" != /* ]]; then
    socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$name"
  fi
  if ! wayland_installed; then
    refuse "QT_QPA_PLATFORM=$QT_QPA_PLATFORM asks for Wayland, but Qt's Wayland platform is not installed: install it (apt-get install qt6-wayland), or leave QT_QPA_PLATFORM unset to use the X server."
  fi
  connects unix "$socket" && return 0
  refuse "No Wayland compositor answers at $socket (WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}). Start Rovana from a terminal of your desktop session, or run it headless: $headless"
}

case "${QT_QPA_PLATFORM:-}" in
"" | xcb*) ;;
wayland*)
  wayland_display
  exit 0
  ;;
*) exit 0 ;;
esac

if [ -n "${DISPLAY:-}" ]; then
  x_display
elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
  how="turn on XWayland for the session (it sets DISPLAY), or run it headless: $headless"
  if wayland_installed; then
    how="start it with QT_QPA_PLATFORM=wayland scripts/run.sh, $how"
  else
    how="$how; or install Qt's Wayland platform (apt-get install qt6-wayland) and start it with QT_QPA_PLATFORM=wayland scripts/run.sh"
  fi
  refuse "This session has only Wayland (WAYLAND_DISPLAY=$WAYLAND_DISPLAY, no DISPLAY), and Rovana uses the X server: $how."
else
  refuse "Rovana needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); to run it headless: $headless"
fi
