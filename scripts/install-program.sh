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
# of each file), so that an update can tell apart
#   - a file as it was installed: replaced by the new one,
#   - a file changed in the program folder since (the program itself rewrites
#     a few of its files, such as the image viewer's script and the prefecture
#     list; a driver may edit a skin): kept, and said when the build has a new
#     one,
#   - a file the program no longer ships: removed when it is as installed,
#   - any other file: the driver's.
# Each file is written under a name of its own beside its place and renamed
# over it, so a program folder never holds half a file.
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

# Rovana keeps its instance lock while it runs: files replaced under it
# would mix two versions, and the start that follows would be refused.
lock="$folder/Rovana.lock"
if [ -f "$lock" ] && ! flock -n "$lock" true 2>/dev/null; then
  fail "Rovana is running from $folder: close it, then start scripts/run.sh again."
fi

# A path of the list: relative, plain, and none of the names that are the
# driver's in every program folder.
check_listed() {
  local p=$1
  case "$p" in
  "" | /* | *\\* | ./* | */./* | */. | ../* | */../* | */.. | *//*)
    fail "The build lists \"$p\" among the program's files: not a path inside the program folder."
    ;;
  esac
  shopt -s nocasematch
  case "$p" in
  data | data/* | *.ini | error.log | *.lock | .installed-files)
    fail "The build lists \"$p\" among the program's files, but it is the driver's."
    ;;
  esac
  shopt -u nocasematch
  [ -f "$staged/$p" ] || fail "$staged/$p is missing: build the program first (scripts/build.sh --target Rovana --target Vantorm)."
}

mapfile -t files <"$list"
[ ${#files[@]} -gt 0 ] || fail "$list lists no file."
for p in "${files[@]}"; do
  check_listed "$p"
done

# sha256sum prints "<sum>  <path>"; the paths hold no backslash or line break.
declare -A shipped=() installed=()
while read -r sum p; do
  shipped[$p]=$sum
done < <(cd "$staged" && sha256sum -- "${files[@]}")
if [ -f "$record" ]; then
  while read -r sum p; do
    installed[$p]=$sum
  done <"$record"
fi

sum_of() {
  sha256sum <"$1" | cut -d' ' -f1
}

pending=""
trap 'if [ -n "$pending" ]; then rm -f -- "$pending"; fi' EXIT

# Copies the staged file to a name of its own beside its place, writes it
# through, then renames it over the place.
put() {
  local p=$1 target="$folder/$1"
  local parent
  parent=$(dirname -- "$target")
  mkdir -p -- "$parent"
  pending="$parent/.$(basename -- "$target").installing"
  cp --preserve=mode -- "$staged/$p" "$pending"
  sync -- "$pending"
  mv -f -T -- "$pending" "$target"
  pending=""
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
  if [ -L "$target" ] || { [ -e "$target" ] && [ ! -f "$target" ]; }; then
    [ "$new" = "$old" ] || echo "Kept $target: not a plain file (the new one is $staged/$p)."
    continue
  fi
  if [ -e "$target" ]; then
    here=$(sum_of "$target")
    if [ "$here" = "$new" ]; then
      continue
    fi
    if [ "$here" != "$old" ]; then
      [ "$new" = "$old" ] || echo "Kept $target: changed in the program folder (the new one is $staged/$p)."
      continue
    fi
  fi
  put "$p"
  updated=$((updated + 1))
done

# Files the program shipped before and ships no more.
for p in "${!installed[@]}"; do
  [ -z "${shipped[$p]+set}" ] || continue
  target="$folder/$p"
  if [ -f "$target" ] && [ ! -L "$target" ] && [ "$(sum_of "$target")" = "${installed[$p]}" ]; then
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

pending="$record.new"
for p in "${files[@]}"; do
  printf '%s  %s\n' "${shipped[$p]}" "$p"
done >"$pending"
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
  pending="$menu/.$name.desktop.installing"
  cat >"$pending" <<EOF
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
