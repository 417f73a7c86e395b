#!/usr/bin/env bash
# Checks every C++ source with clang, warnings as errors, in build-clang/: a
# compile-only pass (sources are parsed and checked but no code is generated,
# nothing is linked or run), so a construct GCC accepts and clang refuses is
# found without a second full build.
# Extra arguments go to CMake's configure step. ROVANA_JOBS sets the number of
# parallel jobs (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  scripts/install-deps.sh clang
fi
if [ ! -f build-clang/CMakeCache.txt ]; then
  # clang's warnings come from its front end: the launcher stops each source
  # there (scripts/clang-check-only), and the precompiled headers parse the
  # Qt headers once a target.
  cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_COMPILER_LAUNCHER=$(pwd)/scripts/clang-check-only" \
    "-DCMAKE_CXX_LINKER_LAUNCHER=$(pwd)/scripts/clang-check-only" -DROVANA_PCH=ON -DROVANA_WERROR=ON "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B build-clang "$@"
fi
# Every object file of the default build, and no link: Ninja builds the
# generated sources (moc, rcc) they depend on first. Targets left out of the
# default build stay out (the model guard's probes must fail to compile).
mapfile -t objects < <(ninja -C build-clang -t inputs all | grep '\.o$')
if [ ${#objects[@]} -eq 0 ]; then
  echo "No object files found in build-clang" >&2
  exit 1
fi
# -k 0: every source that fails is named, not only the first.
ninja -C build-clang -k 0 -j "${ROVANA_JOBS:-$(nproc)}" "${objects[@]}"
echo "clang: ${#objects[@]} sources checked"
