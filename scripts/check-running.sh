#!/usr/bin/env bash
# Fails, saying so, while Rovana runs from the program folder FOLDER: a
# running Rovana holds its lock on "Rovana.lock" there (flock -n fails only
# while a live process holds it), and nothing may be installed under it
# (files replaced under it would mix two versions).
#
# Usage: scripts/check-running.sh FOLDER
set -euo pipefail
lock="$1/Rovana.lock"
if [ -f "$lock" ] && ! flock -n "$lock" true 2>/dev/null; then
  echo "Rovana is running from $1: close it, then start scripts/run.sh again." >&2
  exit 1
fi
