#!/usr/bin/env bash
# Installs the staged program folder (build/program) into a kept program
# folder, updates one installed before, or removes the program from one;
# scripts/run.sh calls it to install.
#
# Usage: scripts/install-program.sh [--from STAGED] [--menu APPLICATIONS] FOLDER
#        scripts/install-program.sh --remove [--menu APPLICATIONS] [FOLDER]
#   --from STAGED        the staged program folder (default: build/program)
#   --menu APPLICATIONS  also write the desktop menu's entries of Rovana and
#                        Vantorm into that folder (~/.local/share/applications);
#                        with --remove, the folder whose entries go (default:
#                        ${XDG_DATA_HOME:-~/.local/share}/applications)
#   --remove             removes the program's files from FOLDER instead, with
#                        its menu entries and the control's registration; the
#                        copy installed in a program folder (FOLDER/scripts/)
#                        removes its own folder when FOLDER is left out, so
#                        the program can be removed without the checkout
#
# The program's own files lie in its own places of the program folder: the
# default skin "Skin/Default", "Help", "xml", the image viewer
# "tool/lightbox_plus", the converter "tool/Vantorm", the copy of this script
# and of the running-program check in "scripts", and at the top the programs,
# the library and the files beside them (program_files_at_the_top below).
# Only files the build lists in STAGED/.program-files, all of them in those
# places, are installed, with the two scripts. Everything else in FOLDER is
# the driver's and never touched: "Data/", the settings files, "Error.log",
# the instance lock, the driver's own tools and skins, notes of their own.
#
# What was installed is recorded in FOLDER/.installed-files (SHA-256 and path
# of each file as it was installed, and a last line "sealed <SHA-256 of the
# lines above>"), so that an update can tell apart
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
# in the program's own places (a path outside, a driver's file such as
# "Data/..." or "tool/MyTool/...") is ignored and said, and so is every line
# after the seal (added by someone else: it may name a driver's file in a
# folder of the program's, such as a part definition of their own in "xml").
# A record without its seal (an older install's) is taken line by line.
# Nothing is removed unless it is a regular file as recorded. Nothing is
# written or removed through a link: a link in place of a file, or on the
# way to it, keeps the file as it is.
# Each file is written under a fresh name of its own beside its place and
# renamed over it, so a program folder never holds half a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "Usage: scripts/install-program.sh [--from STAGED] [--menu APPLICATIONS] FOLDER" >&2
  echo "       scripts/install-program.sh --remove [--menu APPLICATIONS] [FOLDER]" >&2
  exit 2
}

staged="$root/build/program"
menu=""
remove=0
while [ $# -gt 0 ]; do
  case "$1" in
  --from | --menu)
    [ $# -ge 2 ] || usage
    if [ "$1" = --from ]; then staged=$2; else menu=$2; fi
    shift 2
    ;;
  --remove)
    remove=1
    shift
    ;;
  *) break ;;
  esac
done
if [ $# -eq 0 ] && [ "$remove" -eq 1 ] && [ -f "$root/.installed-files" ]; then
  # The copy in a program folder: that folder.
  set -- "$root"
fi
if [ $# -ne 1 ] || [ -z "$1" ]; then
  usage
fi
folder=$(realpath -m -s -- "$1")
list="$staged/.program-files"
record="$folder/.installed-files"

fail() {
  echo "$*" >&2
  exit 1
}

# The program's own places (README, "Bringing over a Windows program
# folder's data": the program's own folders), and the copies of the scripts
# that remove it without the checkout.
program_folders=(Skin/Default Help xml tool/lightbox_plus tool/Vantorm scripts)
program_files_at_the_top=(Rovana libMarqueel.so Rovana.ico Rovana.png Default.dat)
own_scripts=(scripts/install-program.sh scripts/check-running.sh)

# Sets $why to why a path cannot be one of the program's files, or to
# nothing when it can: it must be relative, plain, none of the names that
# are the driver's in every program folder (README) or this script's own,
# and in one of the program's own places.
why_not_a_program_path() {
  local p=$1 place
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
    return
    ;;
  esac
  if [[ $p != */* ]]; then
    for place in "${program_files_at_the_top[@]}"; do
      [ "$p" != "$place" ] || return 0
    done
    why="not one of the program's files at the top of the folder (${program_files_at_the_top[*]})"
    return
  fi
  for place in "${program_folders[@]}"; do
    [[ $p != "$place"/* ]] || return 0
  done
  why="not in a folder of the program's own (${program_folders[*]})"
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

sum_of() {
  sha256sum <"$1" | cut -d' ' -f1
}

# The record as it stands: claims, each checked before it is used. (A link
# in its place is read too, and replaced by the new record.) Fills installed
# and said.
declare -A installed=() said=()
read_record() {
  local lines=() line sum p kind i seal=-1
  mapfile -t lines <"$record"
  # The seal: the first "sealed" line, when it holds the sum of the lines
  # above it as the install wrote them.
  for i in "${!lines[@]}"; do
    if [[ ${lines[i]} == "sealed "* ]]; then
      if [ "${lines[i]#sealed }" = "$(if [ "$i" -gt 0 ]; then printf '%s\n' "${lines[@]:0:i}"; fi |
        sha256sum | cut -d' ' -f1)" ]; then
        seal=$i
      fi
      break
    fi
  done
  for i in "${!lines[@]}"; do
    line=${lines[i]}
    [ "$i" -ne "$seal" ] || continue
    if [ "$seal" -ge 0 ] && [ "$i" -gt "$seal" ]; then
      echo "Ignored a line of $record: \"$line\" was added after the install wrote the record."
      continue
    fi
    kind=installed
    if [[ $line == "kept "* ]]; then
      kind=said
      line=${line#kept }
    fi
    sum=${line%%  *}
    p=${line#*  }
    why_not_a_program_path "$p"
    if ! [[ $sum =~ ^[0-9a-f]{64}$ ]] || [ "$p" = "$line" ]; then
      echo "Ignored a line of $record: \"$line\" names no file of the program."
      continue
    fi
    if [ -n "$why" ]; then
      echo "Ignored a line of $record: \"$line\" names no file of the program ($why)."
      continue
    fi
    if [ "$kind" = said ]; then
      said[$p]=$sum
    else
      installed[$p]=$sum
    fi
  done
}

# Removes the program's file $1 when it is a regular file as installed
# (SHA-256 $2), and each folder on its way that this leaves empty; else says
# that it stays, beginning with $3. Sets $gone to 1 when it removed it.
declare -A kept_here=()
remove_as_installed() {
  local p=$1 sum=$2 lead=$3 target="$folder/$1" d
  gone=0
  if blocked_on_the_way "$p"; then
    echo "Kept $target: ${lead}behind a link."
  elif [ -f "$target" ] && [ ! -L "$target" ] && [ "$(sum_of "$target")" = "$sum" ]; then
    rm -f -- "$target"
    d=$(dirname -- "$p")
    while [ "$d" != . ] && rmdir -- "$folder/$d" 2>/dev/null; do
      d=$(dirname -- "$d")
    done
    gone=1
    [ -z "$lead" ] || echo "Removed $target: ${lead%, }."
    return
  elif [ -e "$target" ] || [ -L "$target" ]; then
    echo "Kept $target: ${lead}changed in the program folder."
  else
    return
  fi
  kept_here[$p]=1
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
menu_entries=(Rovana:Rovana Vantorm:tool/Vantorm/Vantorm)

# ---- Removing ---------------------------------------------------------------

# Says what stays in the folder besides the files said kept: each entry at
# the top, and inside "Skin", "tool" and the program's own folders each entry
# there (folders the removal emptied are gone, so an empty one is the
# driver's).
stays() {
  local d=$1 name rel place inside
  while IFS= read -r -d '' name; do
    rel=${d:+$d/}$name
    inside=0
    for place in "${program_folders[@]}"; do
      if [[ $rel == "$place" || $rel == "$place"/* || $place == "$rel"/* ]]; then
        inside=1
      fi
    done
    if [ "$inside" -eq 1 ] && [ -d "$folder/$rel" ] && [ ! -L "$folder/$rel" ] &&
      [ -n "$(ls -A -- "$folder/$rel")" ]; then
      stays "$rel"
    elif [ -d "$folder/$rel" ] && [ ! -L "$folder/$rel" ]; then
      printf '%s\0' "$rel/"
    elif [ -z "${kept_here[$rel]+set}" ]; then
      printf '%s\0' "$rel"
    fi
  done < <(find -H "$folder${d:+/$d}" -mindepth 1 -maxdepth 1 -printf "%P\0" | LC_ALL=C sort -z)
}

# The menu entry $1 (Name:program) goes when it starts this folder's program.
remove_entry() {
  local name=${1%%:*} program=${1#*:} file exec
  file="$menu/$name.desktop"
  [ -e "$file" ] || [ -L "$file" ] || return 0
  exec=$(grep -m 1 '^Exec=' "$file" 2>/dev/null || true)
  if [ -f "$file" ] && [ ! -L "$file" ] && { [ "$exec" = "Exec=$(entry_path "$folder/$program")" ] ||
    [ "$exec" = "Exec=$(entry_path "$canonical/$program")" ]; }; then
    rm -f -- "$file"
    echo "Removed the menu entry $file."
  else
    echo "Kept the menu entry $file: it starts no program of $folder (${exec:-no Exec line})."
  fi
}

# The control's registration goes when it registers this folder's library
# and nothing else.
remove_registration() {
  local file=$registration value ours=0 other=""
  [ -e "$file" ] || [ -L "$file" ] || return 0
  if [ -f "$file" ] && [ ! -L "$file" ]; then
    while IFS= read -r value; do
      value=${value#*=}
      value=$(printf '%s' "$value" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
      if [ "$value" = "$folder/libMarqueel.so" ] || [ "$value" = "$canonical/libMarqueel.so" ]; then
        ours=1
      elif [ -z "$other" ]; then
        other="it registers $value"
      fi
    done < <(grep -i '^[[:space:]]*library[[:space:]]*=' "$file" || true)
    [ "$ours" -eq 1 ] || other=${other:-it registers no library of $folder}
  else
    other="not a plain file"
  fi
  if [ -z "$other" ]; then
    rm -f -- "$file"
    echo "Removed the control's registration $file."
    # Its folder, when it is Rovana's own under the settings and now empty.
    if [ -z "${ROVANA_REGISTRY_FILE:-}" ]; then
      rmdir -- "$(dirname -- "$file")" 2>/dev/null || true
    fi
  else
    echo "Kept the control's registration $file: $other."
  fi
}

remove_program() {
  [ -d "$folder" ] || fail "There is no program folder $folder."
  if ! "$root/scripts/check-running.sh" "$folder" 2>/dev/null; then
    fail "Rovana is running from $folder: close it, then remove it again."
  fi
  [ -f "$record" ] ||
    fail "$folder holds no record of the program's files (.installed-files): nothing removed, since nothing there can be told from the driver's."
  read_record
  canonical=$(realpath -m -- "$folder")
  local data_home=${XDG_DATA_HOME:-} config_home=${XDG_CONFIG_HOME:-} p removed=0 entry
  if [[ $data_home != /* ]]; then
    data_home="${HOME:?HOME is not set}/.local/share"
  fi
  if [[ $config_home != /* ]]; then
    config_home="${HOME:?HOME is not set}/.config"
  fi
  menu=${menu:-$data_home/applications}
  registration=${ROVANA_REGISTRY_FILE:-$config_home/Rovana/registry.ini}

  for p in "${!said[@]}"; do
    [ -n "${installed[$p]+set}" ] || installed[$p]=""
  done
  while IFS= read -r -d '' p; do
    [ -n "$p" ] || continue
    if [ -z "${installed[$p]}" ]; then
      # Only said kept: what is here was never the program's as installed.
      if [ -e "$folder/$p" ] || [ -L "$folder/$p" ]; then
        echo "Kept $folder/$p: not the file the program installed."
        kept_here[$p]=1
      fi
      continue
    fi
    remove_as_installed "$p" "${installed[$p]}" ""
    removed=$((removed + gone))
  done < <(if [ ${#installed[@]} -gt 0 ]; then printf '%s\0' "${!installed[@]}"; fi | sort -z)

  echo "Removed $removed files of Rovana from $folder."
  for entry in "${menu_entries[@]}"; do
    remove_entry "$entry"
  done
  remove_registration
  rm -f -- "$record"

  local what=()
  mapfile -t -d '' what < <(stays "")
  if [ ${#what[@]} -gt 0 ]; then
    local joined
    joined=$(printf '%s, ' "${what[@]}")
    echo "Kept in $folder, as the driver's: ${joined%, }."
  fi
}

if [ "$remove" -eq 1 ]; then
  remove_program
  exit 0
fi

# ---- Installing and updating ------------------------------------------------

[ -f "$list" ] || fail "No staged program in $staged: build it first (scripts/build.sh --target Rovana --target Vantorm)."

"$root/scripts/check-running.sh" "$folder"

mapfile -t files <"$list"
[ ${#files[@]} -gt 0 ] || fail "$list lists no file."
for p in "${files[@]}"; do
  check_listed "$p"
done

# sha256sum prints "<sum>  <path>"; the paths hold no backslash or line break.
# Each file comes from the staged folder, the scripts from this one's.
declare -A shipped=() from=() recorded=()
while read -r sum p; do
  shipped[$p]=$sum
  from[$p]=$staged/$p
done < <(cd "$staged" && sha256sum -- "${files[@]}")
for p in "${own_scripts[@]}"; do
  if [ -z "${shipped[$p]+set}" ]; then
    files+=("$p")
    shipped[$p]=$(sum_of "$root/$p")
    from[$p]=$root/$p
  fi
done
if [ -f "$record" ]; then
  read_record
fi

is_program_binary() {
  [ "$(head -c 4 -- "$1")" = $'\177ELF' ]
}

# Copies the file of the build to a name of its own beside its place, writes
# it through, then renames it over the place.
put() {
  local p=$1 target="$folder/$1"
  mkdir -p -- "$(dirname -- "$target")"
  new_temp "$target"
  cp --preserve=mode -- "${from[$p]}" "$pending"
  sync -- "$pending"
  mv -f -T -- "$pending" "$target"
  pending=""
}

# Says once for each new file of the build that the one here is kept.
say_kept() {
  local p=$1 why=$2
  if [ "${said[$p]:-}" != "${shipped[$p]}" ]; then
    echo "Kept $folder/$p: $why (the new one is ${from[$p]})."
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
    if [ "$here" != "$old" ] && ! is_program_binary "${from[$p]}"; then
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
  remove_as_installed "$p" "${installed[$p]}" "no longer part of the program, "
  updated=$((updated + gone))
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
printf 'sealed %s\n' "$(sum_of "$pending")" >>"$pending"
sync -- "$pending"
mv -f -T -- "$pending" "$record"
pending=""

if [ "$first" -eq 1 ]; then
  echo "Installed Rovana into $folder"
elif [ "$updated" -gt 0 ]; then
  echo "Updated $updated files of Rovana in $folder"
fi

write_entry() {
  local name=$1 program=$2 comment=$3 comment_ja=$4 name_ja=$5
  new_temp "$menu/$name.desktop"
  cat >>"$pending" <<ENTRY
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
ENTRY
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
