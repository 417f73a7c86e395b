#!/usr/bin/env bash
# Installs what is missing, builds the programs, installs them into Rovana's
# kept program folder and starts Rovana there.
#
# The program folder holds the driver's records ("Data/") and settings, so it
# lies outside the checkout and outlives every rebuild: ROVANA_HOME names it,
# by default ${XDG_DATA_HOME:-~/.local/share}/Rovana. A later run replaces
# only the program's own files there (scripts/install-program.sh).
set -euo pipefail

# Taken before the cd below: a relative ROVANA_HOME is relative to where the
# command was given.
home=${ROVANA_HOME:-}
data_home=${XDG_DATA_HOME:-}
if [[ "$data_home" != /* ]]; then
  data_home="${HOME:?HOME is not set}/.local/share"
fi
if [ -z "$home" ]; then
  home="$data_home/Rovana"
fi
home=$(realpath -m -s -- "$home")
cd "$(dirname "$0")/.."

# Every check comes before the install and the build, which take long; the
# root check first, since root needs it whatever the display.
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX+set}" ] &&
  [[ " ${QTWEBENGINE_CHROMIUM_FLAGS:-} " != *" --no-sandbox "* ]]; then
  echo "Run as root, Rovana's web pages cannot have the web engine's sandbox: start it as a normal user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run them without it." >&2
  exit 1
fi
# Nothing may be installed under a running Rovana: say it now rather than
# after the build.
scripts/check-running.sh "$home"
scripts/check-display.sh
checkout=$(pwd -P)
case "$(realpath -m -- "$home")/" in
"$checkout"/*)
  echo "The program folder $home lies inside the checkout, where a clean or a rebuild would delete the records with it: set ROVANA_HOME to a folder outside $checkout." >&2
  exit 1
  ;;
esac

scripts/install-deps.sh
# The main program builds the control library and stages the program folder.
scripts/build.sh --target Rovana --target Vantorm

# The desktop menu's entries, where there is a desktop: not for root, whose
# menu entries would start the web engine without its sandbox setting.
menu=()
if [ "$(id -u)" -ne 0 ] && { [ -n "${XDG_CURRENT_DESKTOP:-}" ] || [ -d "$data_home/applications" ]; }; then
  menu=(--menu "$data_home/applications")
fi
scripts/install-program.sh "${menu[@]}" "$home"

# The web engine describes its set-up on every start (qt.webenginecontext);
# warnings and errors still show. The caller's own rules come last and win.
export QT_LOGGING_RULES="qt.webenginecontext.info=false${QT_LOGGING_RULES:+;$QT_LOGGING_RULES}"
# Without a login session (su, ssh without one, a container) there is no
# runtime folder: the one Qt would fall back to, made here, spares its warning.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -un)"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi
cd "$home"
exec "$home/Rovana"
