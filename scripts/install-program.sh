#!/usr/bin/env bash
# Installs the staged program folder (build/program) into a kept program
# folder, or updates one installed before; scripts/run.sh calls it.
#
# Usage: scripts/install-program.sh [--from STAGED] [--menu APPLICATIONS] FOLDER
#   --from STAGED        the staged program folder (default: build/program)
#   --menu APPLICATIONS  also write the desktop menu's entries of Rovana and
#                        Vantorm into that folder (~/.local/share/applications)
#
# Only the program's own files are installed: those the build lists in
# STAGED/.program-files (the programs, the control library, the skins, help
# pages and other resources the program ships). Everything else in FOLDER is
# the driver's and never touched: "Data/", the settings files, "Error.log",
# the instance lock, the driver's own tools and skins.
#
# What was installed is recorded in FOLDER/.installed-files (SHA-256 and path
# of each file as it was installed), so that an update can tell apart
#   - a file as it was installed: replaced by the new one,
#   - a file changed in the program folder since (the program itself rewrites
#     a few of its files, such as the image viewer's script and the prefecture
#     list; a driver may edit a skin): kept, and said once for each new one
#     the build has ("kept <SHA-256>  <path>" in the record: the build's file
#     already said); its record stays as it was, or it has none,
#   - a file the program no longer ships: removed when it is as installed,
#   - any other file: the driver's.
# The program's own executables and library (the build's ELF files) are
# always brought to the build's version: no driver edits them, and an older
# program folder without a record, or one restored from a backup, holds older
# ones. The record is only a claim: a line naming anything but a plain path
# of the program's (a path outside, a driver's file such as "Data/...") is
# ignored and said, and nothing is removed unless it is a regular file as
# recorded. Nothing is written or removed through a link: a link in place of
# a file, or on the way to it, keeps the file as it is.
# Each file is written under a fresh name of its own beside its place and
# renamed over it, so a program folder never holds half a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

staged="$root/build/program"
menu=""
while [ $# -gt 1 ]; do
  case "$1" in
  --from) staged=$2 ;;
  --menu) menu=$2 ;;
  *) break ;;
  esac
  shift 2
done
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "Usage: scripts/install-program.sh [--from STAGED] [--menu APPLICATIONS] FOLDER" >&2
  exit 2
fi
folder=$(realpath -m -s -- "$1")
list="$staged/.program-files"
record="$folder/.installed-files"

fail() {
  echo "$*" >&2
  exit 1
}

[ -f "$list" ] || fail "No staged program in $staged: build it first (scripts/build.sh --target Rovana --target Vantorm)."

"$root/scripts/check-running.sh" "$folder"

# Sets $why to why a path cannot be one of the program's files, or to
# nothing when it can: it must be relative, plain, and none of the names that
# are the driver's in every program folder (README) or this script's own.
why_not_a_program_path() {
  local p=$1
  why=""
  case "$p" in
  "" | . | .. | /* | *\\* | ./* | */./* | */. | ../* | */../* | */.. | *//* | */ | *$'\n'* | *$'\r'*)
    why="not a path inside the program folder"
    return
    ;;
  esac
  case "${p,,}" in
  data | data/* | *.ini | error.log | *.lock | .installed-files | .installed-files.* | *.installing)
    why="the driver's"
    ;;
  esac
}

# A path of the list must be a program file's.
check_listed() {
  local p=$1
  why_not_a_program_path "$p"
  case "$why" in
  "") ;;
  "the driver's") fail "The build lists \"$p\" among the program's files, but it is the driver's." ;;
  *) fail "The build lists \"$p\" among the program's files: $why." ;;
  esac
  [ -f "$staged/$p" ] || fail "$staged/$p is missing: build the program first (scripts/build.sh --target Rovana --target Vantorm)."
}

# True when a folder on the way from the program folder to the path is a
# link or no folder: nothing is written or removed through it.
blocked_on_the_way() {
  local d=$1
  while [[ $d == */* ]]; do
    d=${d%/*}
    if [ -L "$folder/$d" ] || { [ -e "$folder/$d" ] && [ ! -d "$folder/$d" ]; }; then
      return 0
    fi
  done
  return 1
}

mapfile -t files <"$list"
[ ${#files[@]} -gt 0 ] || fail "$list lists no file."
for p in "${files[@]}"; do
  check_listed "$p"
done

# sha256sum prints "<sum>  <path>"; the paths hold no backslash or line break.
declare -A shipped=() installed=() said=() recorded=()
while read -r sum p; do
  shipped[$p]=$sum
done < <(cd "$staged" && sha256sum -- "${files[@]}")
# The record as it stands: claims, each checked before it is used. (A link
# in its place is read too, and replaced by the new record.)
if [ -f "$record" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    kind=installed
    if [[ $line == "kept "* ]]; then
      kind=said
      line=${line#kept }
    fi
    sum=${line%%  *}
    p=${line#*  }
    why_not_a_program_path "$p"
    if ! [[ $sum =~ ^[0-9a-f]{64}$ ]] || [ "$p" = "$line" ] || [ -n "$why" ]; then
      echo "Ignored a line of $record: \"$line\" names no file of the program."
      continue
    fi
    if [ "$kind" = said ]; then
      said[$p]=$sum
    else
      installed[$p]=$sum
    fi
  done <"$record"
fi

sum_of() {
  sha256sum <"$1" | cut -d' ' -f1
}

is_program_binary() {
  [ "$(head -c 4 -- "$1")" = $'\177ELF' ]
}

pending=""
trap 'if [ -n "$pending" ]; then rm -f -- "$pending"; fi' EXIT

# A new empty file of a fresh name beside the place $1, created by this run
# alone (never a name that is there already, so never through a link put
# there); its name in $pending.
new_temp() {
  local name
  name=$(basename -- "$1")
  pending=$(mktemp -p "$(dirname -- "$1")" ".${name#.}.XXXXXXXX.installing")
  # As a new file would be made (mktemp makes it for the owner alone).
  chmod "=rw" -- "$pending"
}

# Copies the staged file to a name of its own beside its place, writes it
# through, then renames it over the place.
put() {
  local p=$1 target="$folder/$1"
  mkdir -p -- "$(dirname -- "$target")"
  new_temp "$target"
  cp --preserve=mode -- "$staged/$p" "$pending"
  sync -- "$pending"
  mv -f -T -- "$pending" "$target"
  pending=""
}

# Says once for each new file of the build that the one here is kept.
say_kept() {
  local p=$1 why=$2
  if [ "${said[$p]:-}" != "${shipped[$p]}" ]; then
    echo "Kept $folder/$p: $why (the new one is $staged/$p)."
  fi
  said[$p]=${shipped[$p]}
}

mkdir -p -- "$folder"
first=1
if [ -f "$record" ]; then
  first=0
fi
updated=0
for p in "${files[@]}"; do
  new=${shipped[$p]}
  old=${installed[$p]:-}
  target="$folder/$p"
  # What the record says of a file kept: what it said before.
  [ -z "$old" ] || recorded[$p]=$old
  if blocked_on_the_way "$p"; then
    say_kept "$p" "a link or a file stands in place of one of its folders"
    continue
  fi
  if [ -L "$target" ] || { [ -e "$target" ] && [ ! -f "$target" ]; }; then
    say_kept "$p" "not a plain file"
    continue
  fi
  if [ -e "$target" ]; then
    here=$(sum_of "$target")
    if [ "$here" = "$new" ]; then
      recorded[$p]=$new
      unset 'said[$p]'
      continue
    fi
    if [ "$here" != "$old" ] && ! is_program_binary "$staged/$p"; then
      say_kept "$p" "changed in the program folder"
      continue
    fi
  fi
  put "$p"
  recorded[$p]=$new
  unset 'said[$p]'
  updated=$((updated + 1))
done

# Files the program shipped before and ships no more.
for p in "${!installed[@]}"; do
  [ -z "${shipped[$p]+set}" ] || continue
  target="$folder/$p"
  if blocked_on_the_way "$p"; then
    echo "Kept $target: no longer part of the program, behind a link."
  elif [ -f "$target" ] && [ ! -L "$target" ] && [ "$(sum_of "$target")" = "${installed[$p]}" ]; then
    rm -f -- "$target"
    d=$(dirname -- "$p")
    while [ "$d" != . ] && rmdir -- "$folder/$d" 2>/dev/null; do
      d=$(dirname -- "$d")
    done
    updated=$((updated + 1))
  elif [ -e "$target" ]; then
    echo "Kept $target: no longer part of the program, changed in the program folder."
  fi
done

new_temp "$record"
for p in "${files[@]}"; do
  if [ -n "${recorded[$p]:-}" ]; then
    printf '%s  %s\n' "${recorded[$p]}" "$p"
  fi
  if [ -n "${said[$p]:-}" ]; then
    printf 'kept %s  %s\n' "${said[$p]}" "$p"
  fi
done >>"$pending"
sync -- "$pending"
mv -f -T -- "$pending" "$record"
pending=""

if [ "$first" -eq 1 ]; then
  echo "Installed Rovana into $folder"
elif [ "$updated" -gt 0 ]; then
  echo "Updated $updated files of Rovana in $folder"
fi

# The desktop menu's entries. Exec takes a quoted path in which ", `, $ and \
# are escaped, and every value escapes \ once more; % is a field code.
entry_path() {
  local v=$1
  v=${v//\\/\\\\}
  v=${v//\"/\\\"}
  v=${v//\`/\\\`}
  v=${v//\$/\\\$}
  v=${v//%/%%}
  v=${v//\\/\\\\}
  printf '"%s"' "$v"
}
entry_string() {
  printf '%s' "${1//\\/\\\\}"
}
write_entry() {
  local name=$1 program=$2 comment=$3 comment_ja=$4 name_ja=$5
  new_temp "$menu/$name.desktop"
  cat >>"$pending" <<EOF
[Desktop Entry]
Type=Application
Name=$name
Name[ja]=$name_ja
Comment=$comment
Comment[ja]=$comment_ja
Exec=$(entry_path "$folder/$program")
Icon=$(entry_string "$folder/Rovana.png")
Terminal=false
Categories=Utility;
StartupWMClass=$name
EOF
  mv -f -T -- "$pending" "$menu/$name.desktop"
  pending=""
}
if [ -n "$menu" ]; then
  case "$folder" in
  *$'\n'* | *$'\r'*)
    echo "No menu entries: the program folder's name holds a line break." >&2
    exit 0
    ;;
  esac
  mkdir -p -- "$menu"
  write_entry Rovana Rovana "The records of one's own car: fuel log, parts exchange, purchases, notes" \
    "愛車の記録：燃費ログ、パーツ交換、購入リスト、整備ノート" "Rovana 愛車の記録"
  write_entry Vantorm tool/Vantorm/Vantorm "Converts Rovana data of the 0.7x layout" \
    "0.7x形式のRovanaのデータを変換します" "Vantorm データ変換"
fi
