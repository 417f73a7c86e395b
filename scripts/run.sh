#!/usr/bin/env bash
# Installs what is missing, builds what the program needs, and starts Rovana
# from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# Both checks come before the install and the build, which take long.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  first=""
  if ! command -v xvfb-run >/dev/null 2>&1; then
    first="scripts/install-deps.sh && "
  fi
  echo "Rovana needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); to run it headless: ${first}xvfb-run -a -s \"-screen 0 1280x900x24 +extension GLX\" scripts/run.sh" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX+set}" ] &&
  [[ " ${QTWEBENGINE_CHROMIUM_FLAGS:-} " != *" --no-sandbox "* ]]; then
  echo "Run as root, Rovana's web pages cannot have the web engine's sandbox: start it as a normal user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run them without it." >&2
  exit 1
fi
scripts/install-deps.sh
# The main program builds the control library and stages the program folder.
scripts/build.sh --target Rovana --target Vantorm
exec build/program/Rovana
