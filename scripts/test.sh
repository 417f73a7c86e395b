#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless).
# Extra arguments go to CMake's configure step (CI passes -DROVANA_WERROR=ON).
# ROVANA_JOBS sets the number of parallel build jobs and tests (default: the
# processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
cd build
ctest --output-on-failure --parallel "${ROVANA_JOBS:-$(nproc)}" --timeout 300
