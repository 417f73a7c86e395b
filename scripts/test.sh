#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless).
# Extra arguments go to CMake's configure step (CI passes -DROVANA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
