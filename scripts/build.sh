#!/usr/bin/env bash
# Configures and builds into build/ (the staged program folder is build/program).
# Usage: scripts/build.sh [--target NAME]... [CMake configure arguments]
# Without --target everything is built. ROVANA_JOBS sets the number of
# parallel jobs (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
configure=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ] && [ $# -ge 2 ]; then
    targets+=(--target "$2")
    shift 2
  else
    configure+=("$1")
    shift
  fi
done
generator=()
if command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}"
elif [ ${#configure[@]} -gt 0 ]; then
  cmake -S . -B build "${configure[@]}"
fi
cmake --build build --parallel "${ROVANA_JOBS:-$(nproc)}" "${targets[@]}"
