#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program need.
# Safe to run again: only missing packages are installed. Extra arguments name
# further packages (CI adds its second compiler).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-webengine-dev qt6-webengine-dev-tools
  qt6-charts-dev qt6-tools-dev
  libgl1-mesa-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n fonts-noto-cjk xvfb xauth clang-format
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

install=(apt-get install -y --no-install-recommends "${missing[@]}")
as_root() {
  echo "Missing packages; as root, run:  apt-get update && ${install[*]}" >&2
  exit 1
}
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || as_root
  SUDO=(sudo)
  # A password is asked here, before the output goes to the log.
  sudo -v || as_root
fi

# apt-get and dpkg write some thousand lines: they go to a log, and a line
# says how far the install is.
log="$(cd "$(dirname "$0")/.." && pwd)/build/install-deps.log"
mkdir -p "$(dirname "$log")"
: >"$log"
failed() {
  echo "The install failed; the end of $log:" >&2
  tail -n 25 "$log" >&2
  as_root
}
# APT's status lines ("dlstatus:..." while downloading, "pmstatus:..." while
# installing) carry the percentage as the one field with a decimal point (a
# package's name may hold a colon, "libc6:amd64"); every other line goes to
# the log.
progress() {
  local line kind fields field percent step shown=""
  while IFS= read -r line; do
    kind=${line%%:*}
    if [ "$kind" != dlstatus ] && [ "$kind" != pmstatus ]; then
      printf '%s\n' "$line" >>"$log"
      continue
    fi
    IFS=: read -ra fields <<<"${line#*:}"
    percent=""
    for field in "${fields[@]}"; do
      if [[ "$field" =~ ^[0-9]+\.[0-9]+$ ]]; then
        percent=${field%%.*}
        break
      fi
    done
    [ -n "$percent" ] || continue
    step="downloading"
    [ "$kind" = dlstatus ] || step="installing"
    step="$step $((percent / 25 * 25))%"
    if [ "$step" != "$shown" ]; then
      shown=$step
      if [ -t 1 ]; then
        printf '\r  %s   ' "$step"
      else
        echo "  $step"
      fi
    fi
  done
  if [ -t 1 ] && [ -n "$shown" ]; then
    printf '\r  done%-20s\n' ""
  fi
}
echo "Installing ${missing[*]} and what they need (log: $log)"
"${SUDO[@]}" apt-get update </dev/null >>"$log" 2>&1 || failed
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}" -o APT::Status-Fd=1 </dev/null 2>>"$log" |
  progress || failed
echo "Installed."
