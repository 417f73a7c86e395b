#!/usr/bin/env bash
# Fails, saying so, while Rovana runs from the program folder FOLDER: a
# running Rovana holds its lock on "Rovana.lock" there (flock -n fails only
# while a live process holds it) and the folder's own lock, an abstract
# socket named after the folder's device and inode, which it holds whatever
# the folder and the file are (read-only, a FIFO or a folder in the file's
# place); nothing may be installed under it (files replaced under it would
# mix two versions). Older builds hold only the file's lock.
#
# Usage: scripts/check-running.sh FOLDER
set -euo pipefail
lock="$1/Rovana.lock"
running=false
# -f: never a FIFO, whose open would wait for a writer. 75 only for a lock
# another process holds, not for a file this user cannot open.
if [ -f "$lock" ]; then
  status=0
  flock -n -E 75 "$lock" true 2>/dev/null || status=$?
  [ "$status" -ne 75 ] || running=true
fi
if ! $running && [ -d "$1" ] && [ -r /proc/net/unix ]; then
  name="@rovana-instance:$(stat -L -c '%d:%i' "$1")"
  if awk -v name="$name" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix; then
    running=true
  fi
fi
if $running; then
  echo "Rovana is running from $1: close it, then start scripts/run.sh again." >&2
  exit 1
fi
