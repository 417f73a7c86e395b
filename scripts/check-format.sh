#!/usr/bin/env bash
# Fails, naming the files and lines, when a C++ source differs from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'cmake/*.h' |
  xargs -0 clang-format --dry-run --Werror --style=file
