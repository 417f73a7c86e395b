#!/usr/bin/env bash
# Cases of scripts/install-program.sh (InstallProgram) and scripts/run.sh
# (RunScript), one case a run.
# Usage: scripts_test.sh CASE SOURCE_DIR STAGED_PROGRAM_FOLDER WORK_FOLDER
# Everything a case writes lies in WORK_FOLDER (under the build folder);
# scripts/run.sh runs from a copy whose neighbours (install, build, program)
# are stand-ins that note that they were reached.
set -euo pipefail
case_name=$1
source_dir=$2
build_program=$3
work=$4
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
cd "$work"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
expect() {
  local what=$1
  shift
  "$@" || fail "$what"
}
contains() {
  grep -qF -- "$2" "$1"
}
same_file() {
  cmp -s -- "$1" "$2"
}
out="$work/out"
rc=0
# run <command...>: its exit code in rc, its output (both streams) in $out.
run() {
  rc=0
  "$@" >"$out" 2>&1 || rc=$?
}
expect_rc() {
  [ "$rc" -eq "$1" ] || fail "exit code $rc, expected $1; output: $(cat "$out")"
}

# ---- scripts/install-program.sh -------------------------------------------

staged="$work/staged"
kept="$work/kept"

# put <path> <text> [mode]: a file of the fake staged program.
put() {
  mkdir -p "$(dirname "$staged/$1")"
  printf '%s\n' "$2" >"$staged/$1"
  chmod "${3:-644}" "$staged/$1"
}
# stage <version>: a staged program folder as the build leaves it, with its
# list; version 2 changes the program, a template and the viewer's style,
# drops an old help page and adds a part definition.
stage() {
  rm -rf "$staged"
  # The program is an ELF file, as the build makes it.
  put Rovana $'\177ELF program '"$1" 755
  put tool/Vantorm/Vantorm "converter" 755
  put libMarqueel.so "library"
  put Rovana.png "icon"
  put Skin/Default/Template/spec.html "spec template $1"
  put tool/lightbox_plus/lightbox.css "viewer style $1"
  if [ "$1" -eq 1 ]; then
    put Help/old.html "old help page"
  else
    put xml/ExchangeParts/13_Wiper.xml "new part"
  fi
  (cd "$staged" && find . -type f | sed 's|^\./||' | sort) >"$work/list"
  mv "$work/list" "$staged/.program-files"
  # A run of the staged copy itself leaves the driver's files there; they are
  # not the program's and never installed.
  put Rovana.ini "staged settings"
  put Data/Car/Car.rvd "staged vehicle"
  put Error.log "staged log"
}
install() {
  run bash "$source_dir/scripts/install-program.sh" --from "$staged" "$@" "$kept"
}
expect_installed_as_staged() {
  expect_files_as_staged
  expect "nothing left half-installed" test -z "$(find "$kept" -name '*.installing')"
}
expect_files_as_staged() {
  local p
  while IFS= read -r p; do
    expect "$p installed as staged" same_file "$staged/$p" "$kept/$p"
  done <"$staged/.program-files"
}
# A listing of a folder's files with size, mode, time and content, so that a
# file changed in any way shows.
snapshot() {
  (cd "$1" && find . -type f ! -path ./.installed-files -print0 | sort -z |
    xargs -0 stat -c '%n %s %a %Y' && find . -type f ! -path ./.installed-files -print0 | sort -z |
    xargs -0 sha256sum)
}
# drivers_files: what a driver has in a program folder besides the program.
drivers_files() {
  mkdir -p "$kept/Data/Car" "$kept/tool/MyTool" "$kept/Skin/Mine/images"
  printf 'Maker=\x83g\x83\x88\x83^\r\nModel=Car\r\n' >"$kept/Data/Car/Car.rvd"
  printf '[2024/05/01 8:00:00]\r\nDate=2024/05/01\r\n' >"$kept/Data/Car/Mileage.log"
  printf '[Data]\r\nPath=.\\Data\r\n' >"$kept/Rovana.ini"
  printf '[Column]\r\n' >"$kept/Mileage.ini"
  printf 'mRovana.Main\r\n' >"$kept/Error.log"
  printf '4242\nRovana\nhost\n' >"$kept/Rovana.lock"
  printf '#!/bin/sh\n' >"$kept/tool/MyTool/MyTool"
  chmod 755 "$kept/tool/MyTool/MyTool"
  printf 'icon' >"$kept/Skin/Mine/images/Plus.ico"
  touch -d '2020-01-02 03:04:05' "$kept/Rovana.ini" "$kept/Data/Car/Car.rvd"
}

case_first_install() {
  stage 1
  install
  expect_rc 0
  expect "says where it installed" contains "$out" "Installed Rovana into $kept"
  expect_installed_as_staged
  expect "the program can run" test -x "$kept/Rovana" -a -x "$kept/tool/Vantorm/Vantorm"
  for p in Rovana.ini Data Error.log .program-files; do
    expect "$p of the staged folder is not the program's" test ! -e "$kept/$p"
  done
  expect "the removal's scripts installed beside them" same_file "$source_dir/scripts/install-program.sh" \
    "$kept/scripts/install-program.sh"
  expect "with the running-program check" test -x "$kept/scripts/check-running.sh"
  expect "every installed file recorded: $(cat "$kept/.installed-files")" \
    test "$(grep -c '^[0-9a-f]\{64\}  ' "$kept/.installed-files")" -eq 9
  expect "and sealed" test "$(tail -n 1 "$kept/.installed-files" | cut -d' ' -f1)" = sealed
  install
  expect_rc 0
  expect "an unchanged program is not installed again: $(cat "$out")" test ! -s "$out"
}

case_staged_list_of_the_build() {
  local list="$build_program/.program-files" p
  expect "the build lists the program's files" test -s "$list"
  for p in Rovana libMarqueel.so tool/Vantorm/Vantorm Rovana.png Skin/Default/images/Plus.ico; do
    expect "$p listed" grep -qxF "$p" "$list"
  done
  while IFS= read -r p; do
    expect "resources/$p listed" grep -qxF "$p" "$list"
  done < <(cd "$source_dir/resources" && find . -type f | sed 's|^\./||')
  if grep -qiE '^(data/|[^/]*\.ini$|error\.log$|[^/]*\.lock$)' "$list"; then
    fail "the list names a driver's file: $(grep -iE '^(data/|[^/]*\.ini$|error\.log$|[^/]*\.lock$)' "$list")"
  fi
  staged=$build_program
  install
  expect_rc 0
  expect_installed_as_staged
}

case_update_keeps_the_drivers_files() {
  stage 1
  install
  drivers_files
  snapshot "$kept" | grep -E 'Data/|\.ini|Error\.log|Rovana\.lock|MyTool|Mine' >"$work/before"
  stage 2
  install
  expect_rc 0
  expect "says what it updated" contains "$out" "Updated 5 files of Rovana in $kept"
  expect_installed_as_staged
  snapshot "$kept" | grep -E 'Data/|\.ini|Error\.log|Rovana\.lock|MyTool|Mine' >"$work/after"
  expect "the driver's files untouched: $(diff "$work/before" "$work/after")" same_file "$work/before" "$work/after"
  expect "the page no longer shipped is gone, with its folder" test ! -e "$kept/Help"
  expect "the record follows the program" not_recorded Help/old.html
}
not_recorded() {
  ! grep -q "  $1\$" "$kept/.installed-files"
}

case_kept_where_changed_here() {
  stage 1
  cp -a "$staged" "$work/v1"
  install
  # The program fills the viewer's style with its own folder at first start.
  printf 'viewer style for %s\n' "$kept" >"$kept/tool/lightbox_plus/lightbox.css"
  cp "$kept/tool/lightbox_plus/lightbox.css" "$work/converted"
  stage 2
  install
  expect_rc 0
  expect "the changed file is kept" same_file "$work/converted" "$kept/tool/lightbox_plus/lightbox.css"
  expect "and said once: $(cat "$out")" contains "$out" "Kept $kept/tool/lightbox_plus/lightbox.css"
  expect "the rest is updated" same_file "$staged/Rovana" "$kept/Rovana"
  install
  expect_rc 0
  expect "nothing more to say: $(cat "$out")" test ! -s "$out"
  expect "still kept" same_file "$work/converted" "$kept/tool/lightbox_plus/lightbox.css"
  expect "its record still says what was installed: $(grep lightbox.css "$kept/.installed-files")" \
    grep -qxF "$(cd "$work/v1" && sha256sum tool/lightbox_plus/lightbox.css)" "$kept/.installed-files"
  # Put back as installed, it is replaced by the new one.
  cp "$work/v1/tool/lightbox_plus/lightbox.css" "$kept/tool/lightbox_plus/lightbox.css"
  install
  expect_rc 0
  expect "updated once it is as installed" same_file "$staged/tool/lightbox_plus/lightbox.css" \
    "$kept/tool/lightbox_plus/lightbox.css"
}

case_drivers_file_where_the_program_ships_one() {
  # A skin copied over from Windows before the first install.
  mkdir -p "$kept/Skin/Default/Template"
  printf 'the driver'"'"'s template\r\n' >"$kept/Skin/Default/Template/spec.html"
  cp "$kept/Skin/Default/Template/spec.html" "$work/theirs"
  stage 1
  install
  expect_rc 0
  expect "the driver's file is kept" same_file "$work/theirs" "$kept/Skin/Default/Template/spec.html"
  expect "and said" contains "$out" "Kept $kept/Skin/Default/Template/spec.html"
  expect "the rest is installed" same_file "$staged/Rovana" "$kept/Rovana"
}

# recorded <path>: the record's line of a file, empty when it has none.
recorded() {
  grep "^[0-9a-f]*  $1\$" "$kept/.installed-files" || true
}

# A program folder of an older install that kept no record: what equals the
# build's is recorded, the older program is replaced (no driver edits it),
# any other file that differs is kept as the driver's and not recorded.
case_no_record_over_an_older_install() {
  stage 1
  install
  rm "$kept/.installed-files"
  printf 'my own template\n' >"$kept/Skin/Default/Template/spec.html"
  stage 2
  install
  expect_rc 0
  expect "says it installed: $(cat "$out")" contains "$out" "Installed Rovana into $kept"
  expect "the older program replaced" same_file "$staged/Rovana" "$kept/Rovana"
  expect "the differing template kept and said" contains "$out" "Kept $kept/Skin/Default/Template/spec.html"
  expect "and not recorded as installed: $(recorded Skin/Default/Template/spec.html)" \
    test -z "$(recorded Skin/Default/Template/spec.html)"
  expect "the file equal to the build's recorded" \
    grep -qxF "$(cd "$staged" && sha256sum libMarqueel.so)" "$kept/.installed-files"
  install
  expect_rc 0
  expect "said once: $(cat "$out")" test ! -s "$out"
  expect "still kept" contains "$kept/Skin/Default/Template/spec.html" "my own template"
}

# Files of an older version put back (a backup restored) under the record of
# a newer one: the program is replaced, the rest kept and said once.
case_restored_old_files_under_a_newer_record() {
  stage 1
  cp -a "$staged" "$work/v1"
  stage 2
  install
  cp "$work/v1/Rovana" "$work/v1/Skin/Default/Template/spec.html" "$kept/"
  mv "$kept/spec.html" "$kept/Skin/Default/Template/spec.html"
  install
  expect_rc 0
  expect "the program brought up to date" same_file "$staged/Rovana" "$kept/Rovana"
  expect "the older template kept and said: $(cat "$out")" contains "$out" \
    "Kept $kept/Skin/Default/Template/spec.html"
  expect "its record unchanged" grep -qxF "$(cd "$staged" && sha256sum Skin/Default/Template/spec.html)" \
    "$kept/.installed-files"
  install
  expect_rc 0
  expect "said once: $(cat "$out")" test ! -s "$out"
}

# A record written by anyone but the install (whole, without its seal): its
# lines are claims, and none removes a driver's file, a file outside or
# anything behind a link.
case_crafted_record() {
  stage 1
  install
  drivers_files
  mkdir -p "$work/outside" "$work/linked"
  printf 'outside\n' >"$work/outside/file"
  printf 'old help page\n' >"$work/linked/old.html"
  rm -r "$kept/Help"
  ln -s "$work/linked" "$kept/Help"
  local line sum_of_outside
  sum_of_outside=$(sha256sum <"$work/outside/file" | cut -d' ' -f1)
  {
    grep -v '^sealed ' "$kept/.installed-files"
    (cd "$kept" && sha256sum Data/Car/Mileage.log Data/Car/Car.rvd Rovana.ini Error.log Rovana.lock)
    printf '%s  %s\n' "$(cd "$kept" && sha256sum <Data/Car/Mileage.log | cut -d' ' -f1)" data/car/mileage.log
    for line in ../outside/file "$work/outside/file" Skin/../../outside/file Skin//x tool/./x; do
      printf '%s  %s\n' "$sum_of_outside" "$line"
    done
  } >"$work/crafted"
  cp "$work/crafted" "$kept/.installed-files"
  snapshot "$kept" | grep -E 'Data/|\.ini|Error\.log|Rovana\.lock|MyTool|Mine' >"$work/before"
  stage 2
  install
  expect_rc 0
  snapshot "$kept" | grep -E 'Data/|\.ini|Error\.log|Rovana\.lock|MyTool|Mine' >"$work/after"
  expect "the driver's files untouched: $(diff "$work/before" "$work/after")" same_file "$work/before" "$work/after"
  expect "the file outside untouched" test -f "$work/outside/file"
  expect "nothing removed behind a link" test -f "$work/linked/old.html"
  expect "the link kept" test -L "$kept/Help"
  for line in Data/Car/Mileage.log data/car/mileage.log Rovana.ini ../outside/file "$work/outside/file" \
    Skin/../../outside/file Skin//x tool/./x; do
    expect "the line of $line said: $(cat "$out")" grep -qF -- "Ignored a line of $kept/.installed-files: \"" "$out"
    expect "the line of $line named" grep -qF -- "$line" "$out"
  done
  expect "the program updated" same_file "$staged/Rovana" "$kept/Rovana"
  expect "no crafted line left in the record: $(cat "$kept/.installed-files")" \
    test -z "$(grep -E 'Data/|data/|\.\.|\.ini|Error\.log|\.lock|//|/\./' "$kept/.installed-files")"

  # Lines of no form at all.
  printf 'not a sum  Skin/x\nno line at all\nkept\n\n' >>"$kept/.installed-files"
  install
  expect_rc 0
  expect "each said: $(cat "$out")" test "$(grep -c "^Ignored a line of $kept/.installed-files" "$out")" -eq 4
  expect "nothing else: $(cat "$out")" test "$(wc -l <"$out")" -eq 4
}

# A record naming files of the driver's own with their sums, in every
# folder: each is kept and said, while a file the program shipped and ships
# no more goes. Lines added after the install's seal may name a driver's file
# even in a folder of the program's (a part definition of their own in xml/,
# a note beside the help pages); a record without a seal, as an older install
# wrote it, counts only in the program's own places.
case_record_naming_the_drivers_files() {
  stage 2
  install
  drivers_files
  mkdir -p "$kept/Help"
  printf 'my notes\n' >"$kept/Help/MyNotes.txt"
  printf 'notes\n' >"$kept/Notes.txt"
  printf '<Part/>\n' >"$kept/xml/ExchangeParts/14_Mine.xml"
  local p theirs=(Data/Car/Car.rvd tool/MyTool/MyTool Skin/Mine/images/Plus.ico Help/MyNotes.txt Notes.txt
    xml/ExchangeParts/14_Mine.xml)
  (cd "$kept" && sha256sum "${theirs[@]}") | tee "$work/theirs" >>"$kept/.installed-files"
  # A build that ships the part definition no more.
  stage 1
  install
  expect_rc 0
  expect "the part definition the program shipped is gone" test ! -e "$kept/xml/ExchangeParts/13_Wiper.xml"
  expect "and said: $(cat "$out")" contains "$out" \
    "Removed $kept/xml/ExchangeParts/13_Wiper.xml: no longer part of the program."
  expect "the driver's files kept" unchanged "$work/theirs"
  for p in "${theirs[@]}"; do
    expect "the line of $p said" contains "$out" \
      "Ignored a line of $kept/.installed-files: \"$(cd "$kept" && sha256sum "$p")\" was added after the install"
    expect "and not kept in the record" not_recorded "$p"
  done

  # An older install's record, without a seal.
  theirs=(Data/Car/Car.rvd tool/MyTool/MyTool Skin/Mine/images/Plus.ico Notes.txt)
  {
    grep -v '^sealed ' "$kept/.installed-files"
    (cd "$kept" && sha256sum "${theirs[@]}")
  } >"$work/older"
  mv "$work/older" "$kept/.installed-files"
  stage 2
  install
  expect_rc 0
  expect "the page the program shipped is gone" test ! -e "$kept/Help/old.html"
  expect "and said: $(cat "$out")" contains "$out" "Removed $kept/Help/old.html: no longer part of the program."
  expect "the driver's files kept" unchanged "$work/theirs"
  for p in "${theirs[@]}"; do
    expect "the line of $p said" contains "$out" \
      "Ignored a line of $kept/.installed-files: \"$(cd "$kept" && sha256sum "$p")\" names no file of the program ("
  done
}
# unchanged <sums>: the files of the program folder still as sha256sum listed
# them.
unchanged() {
  (cd "$kept" && sha256sum -c --quiet -- "$1")
}

# ---- removing the program ------------------------------------------------------

# registration <file> <library>: the control's registration as the library
# writes it.
registration() {
  mkdir -p "$(dirname "$1")"
  printf '; Rovana: classes of in-process libraries, per user.\n\n[ProgID:Marqueel.Glidecap]\nCLSID={1f0e8a52-0c5b-4c55-9a43-5b1d6f0f7c21}\n\n[CLSID:{1f0e8a52-0c5b-4c55-9a43-5b1d6f0f7c21}]\nProgID=Marqueel.Glidecap\nName=Glidecap\nLibrary=%s\nControl=True\n\n[TypeLib:{134fc6b4-ace7-4ad5-a4eb-f44faaa3aacb}]\nName=Marqueel\nLibrary=%s\n' \
    "$2" "$2" >"$1"
}

# The removal as a driver runs it once the checkout is gone: the program
# folder's own copy, the menu and the settings in their usual places. It
# keeps every file and folder of the driver's, empty ones and a program file
# the driver edited included, and says what it kept.
case_removal() {
  stage 2
  install --menu "$work/data/applications"
  drivers_files
  mkdir -p "$kept/Data/Car/Photo" "$kept/Data/Empty"
  printf 'my own spec template\n' >"$kept/Skin/Default/Template/spec.html"
  printf '<Part/>\n' >"$kept/xml/ExchangeParts/14_Mine.xml"
  (cd "$kept" && sha256sum xml/ExchangeParts/14_Mine.xml tool/MyTool/MyTool) >>"$kept/.installed-files"
  registration "$work/config/Rovana/registry.ini" "$kept/libMarqueel.so"
  local p theirs=(Data/Car/Car.rvd Data/Car/Mileage.log Rovana.ini Mileage.ini Error.log Rovana.lock
    tool/MyTool/MyTool Skin/Mine/images/Plus.ico Skin/Default/Template/spec.html xml/ExchangeParts/14_Mine.xml)
  (cd "$kept" && sha256sum "${theirs[@]}") >"$work/theirs"
  run env -u ROVANA_REGISTRY_FILE XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    bash "$kept/scripts/install-program.sh" --remove
  expect_rc 0
  expect "the driver's files kept: $(cat "$out")" unchanged "$work/theirs"
  for p in Data/Car/Photo Data/Empty; do
    expect "the empty folder $p kept" test -d "$kept/$p"
  done
  while IFS= read -r p; do
    [ "$p" = Skin/Default/Template/spec.html ] || expect "$p removed" test ! -e "$kept/$p"
  done <"$staged/.program-files"
  for p in scripts tool/lightbox_plus tool/Vantorm .installed-files; do
    expect "$p removed" test ! -e "$kept/$p"
  done
  expect "said: $(cat "$out")" contains "$out" "Removed 8 files of Rovana from $kept."
  for p in Rovana Vantorm; do
    expect "the menu entry of $p removed" test ! -e "$work/data/applications/$p.desktop"
    expect "and said" contains "$out" "Removed the menu entry $work/data/applications/$p.desktop."
  done
  expect "the registration removed, with its folder" test ! -e "$work/config/Rovana"
  expect "and said" contains "$out" "Removed the control's registration $work/config/Rovana/registry.ini."
  expect "the edited template said" contains "$out" \
    "Kept $kept/Skin/Default/Template/spec.html: changed in the program folder."
  expect "what stays said" contains "$out" "Kept in $kept, as the driver's: Data/, Error.log, Mileage.ini, Rovana.ini, Rovana.lock, Skin/Mine/, tool/MyTool/, xml/ExchangeParts/14_Mine.xml."
  # Nothing more to remove: without its record nothing can be told from the
  # driver's.
  (cd "$kept" && find . | sort) >"$work/left"
  run bash "$source_dir/scripts/install-program.sh" --remove "$kept"
  expect_rc 1
  expect "says why: $(cat "$out")" contains "$out" "no record of the program's files"
  expect "nothing touched" same_file "$work/left" <(cd "$kept" && find . | sort)
}

# What the removal leaves alone: anything while Rovana runs, another program
# folder's menu entries and registration. From the checkout it removes the
# folder named.
case_removal_leaves_what_is_not_this_folders() {
  stage 1
  install --menu "$work/data/applications"
  local mine=$kept
  kept="$work/other"
  install --menu "$work/data/applications"
  kept=$mine
  registration "$work/registry.ini" "$work/other/libMarqueel.so"
  exec 9>>"$kept/Rovana.lock"
  flock -n 9
  run env XDG_DATA_HOME="$work/data" ROVANA_REGISTRY_FILE="$work/registry.ini" \
    bash "$kept/scripts/install-program.sh" --remove
  exec 9>&-
  expect_rc 1
  expect "says why: $(cat "$out")" contains "$out" "Rovana is running from $kept"
  expect "nothing removed" test -f "$kept/Rovana" -a -f "$kept/.installed-files"
  run env XDG_DATA_HOME="$work/data" ROVANA_REGISTRY_FILE="$work/registry.ini" \
    bash "$source_dir/scripts/install-program.sh" --remove "$kept"
  expect_rc 0
  expect "removed: $(cat "$out")" test ! -e "$kept/Rovana"
  expect "the other folder's menu entry kept" grep -qF "$work/other/Rovana" "$work/data/applications/Rovana.desktop"
  expect "and said" contains "$out" \
    "Kept the menu entry $work/data/applications/Rovana.desktop: it starts no program of $kept"
  expect "its registration kept" test -f "$work/registry.ini"
  expect "and said" contains "$out" \
    "Kept the control's registration $work/registry.ini: it registers $work/other/libMarqueel.so."
  expect "the other folder untouched" test -f "$work/other/Rovana" -a -f "$work/other/.installed-files"
}

# A program folder named through a link (a home moved to another disk) is
# removed as the folder it leads to, and what stays is said all the same.
case_removal_through_a_link() {
  stage 1
  install
  mkdir -p "$kept/Data/Car/Photo"
  printf 'mine\n' >"$kept/Notes.txt"
  ln -s "$kept" "$work/linked"
  run env XDG_DATA_HOME="$work/data" ROVANA_REGISTRY_FILE="$work/registry.ini" \
    bash "$source_dir/scripts/install-program.sh" --remove "$work/linked"
  expect_rc 0
  expect "removed: $(cat "$out")" test ! -e "$kept/Rovana"
  expect "the driver's kept" test -d "$kept/Data/Car/Photo" -a -f "$kept/Notes.txt"
  expect "and said: $(cat "$out")" grep -q "as the driver's: Data/, Notes.txt" "$out"
}

# Links put at the names an install writes never lead it anywhere: the old
# fixed temporary names, the record itself, a menu entry.
case_links_at_its_names() {
  stage 1
  install --menu "$work/applications"
  mkdir -p "$work/outside"
  local name
  for name in dot-rovana record-new record entry-new entry; do
    printf 'outside %s\n' "$name" >"$work/outside/$name"
  done
  ln -s "$work/outside/dot-rovana" "$kept/.Rovana.installing"
  ln -s "$work/outside/record-new" "$kept/.installed-files.new"
  ln -s "$work/outside/entry-new" "$work/applications/.Rovana.desktop.installing"
  cp "$kept/.installed-files" "$work/outside/record"
  cp "$kept/.installed-files" "$work/record-before"
  rm "$kept/.installed-files"
  ln -s "$work/outside/record" "$kept/.installed-files"
  stage 2
  install --menu "$work/applications"
  expect_rc 0
  for name in dot-rovana record-new entry-new; do
    expect "$name untouched" test "$(cat "$work/outside/$name")" = "outside $name"
  done
  expect "the record outside untouched" same_file "$work/record-before" "$work/outside/record"
  expect "the record a file of the folder now" test -f "$kept/.installed-files" -a ! -L "$kept/.installed-files"
  expect "updated as the record said: $(cat "$out")" contains "$out" "Updated 5 files of Rovana in $kept"
  expect_files_as_staged
  expect "the entry written" grep -qx 'Type=Application' "$work/applications/Rovana.desktop"
  expect "the entry readable" test "$(stat -c %a "$work/applications/Rovana.desktop")" = "$(printf '%o' $((0666 & ~$(umask))))"
  expect "no temporary of its own left: $(find "$kept" "$work/applications" -name '*.installing' ! -type l)" \
    test -z "$(find "$kept" "$work/applications" -name '*.installing' ! -type l)"
}

case_no_longer_shipped() {
  stage 1
  install
  printf 'my notes\n' >>"$kept/Help/old.html"
  stage 2
  install
  expect_rc 0
  expect "a page changed here stays" contains "$kept/Help/old.html" "my notes"
  expect "and is said" contains "$out" "Kept $kept/Help/old.html: no longer part of the program"
  expect "it is the driver's from now on" not_recorded Help/old.html
}

case_running_program_is_not_updated() {
  stage 1
  install
  # Held as the running program holds it.
  exec 9>>"$kept/Rovana.lock"
  flock -n 9
  stage 2
  install
  exec 9>&-
  expect_rc 1
  expect "says why" contains "$out" "Rovana is running from $kept"
  expect "nothing replaced" contains "$kept/Rovana" "program 1"
}

case_drivers_names_are_refused() {
  local name
  for name in Data/Car/Car.rvd data/x.log Rovana.ini ITEMEDITOR.INI Error.log Rovana.lock ../outside /abs Skin/../x \
    'Skin\x'; do
    rm -rf "$staged" "$kept"
    put Rovana "program"
    printf 'Rovana\n%s\n' "$name" >"$staged/.program-files"
    install
    expect_rc 1
    expect "$name refused: $(cat "$out")" contains "$out" "\"$name\""
    expect "nothing installed for $name" test ! -e "$kept/Rovana"
  done
}

# The value of a key of a desktop entry as a reader of the format takes it:
# the escapes of a value (\s, \n, \t, \r, \\) undone, and for Exec the one
# quoted argument, in which only ", `, $ and \ are escaped, and %%. A value
# written against the rules fails.
entry_value() {
  perl -e '
    my ($file, $key) = @ARGV;
    my %plain = ("s" => " ", "n" => "\n", "t" => "\t", "r" => "\r", "\\" => "\\");
    open(my $f, "<", $file) or die;
    while (<$f>) {
      chomp;
      next unless s/^\Q$key\E=//;
      s/\\(.)/exists $plain{$1} ? $plain{$1} : die "stray escape \\$1\n"/ge;
      if ($key eq "Exec") {
        die "not one quoted argument: $_\n" unless s/^"(.*)"$/$1/;
        my $arg = "";
        while (length) {
          if (s/^\\([`"\$\\])//) { $arg .= $1 }
          elsif (s/^%%//) { $arg .= "%" }
          elsif (s/^([^`"\$\\%])//) { $arg .= $1 }
          else { die "unquoted character in: $_\n" }
        }
        $_ = $arg;
      }
      print;
    }' "$1" "$2"
}

case_menu_entries() {
  kept="$work/my \"car\" \$HOME 100% \\ \`x\`"
  stage 1
  install --menu "$work/applications"
  expect_rc 0
  local entry
  for entry in Rovana:Rovana Vantorm:tool/Vantorm/Vantorm; do
    local file="$work/applications/${entry%%:*}.desktop"
    expect "$file written" test -f "$file"
    expect "Exec of $file: $(grep ^Exec= "$file")" test "$(entry_value "$file" Exec)" = "$kept/${entry#*:}"
    expect "Icon of $file: $(grep ^Icon= "$file")" test "$(entry_value "$file" Icon)" = "$kept/Rovana.png"
    expect "$file is an application" grep -qx 'Type=Application' "$file"
    expect "$file has a Japanese name" grep -qx "Name\[ja\]=${entry%%:*} .*" "$file"
  done
}

# ---- scripts/run.sh ----------------------------------------------------------

# A copy of the checkout's scripts that run.sh calls: the display check is
# the real one; installing, building and installing the program note that
# they were reached, and the installed "program" notes its environment.
checkout="$work/checkout"
make_checkout() {
  mkdir -p "$checkout/scripts"
  cp "$source_dir/scripts/run.sh" "$source_dir/scripts/check-display.sh" "$source_dir/scripts/check-running.sh" \
    "$checkout/scripts/"
  cat >"$checkout/scripts/install-deps.sh" <<EOF
#!/bin/sh
touch "$work/reached"
EOF
  printf '#!/bin/sh\n' >"$checkout/scripts/build.sh"
  cat >"$checkout/scripts/install-program.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/install-arguments"
for last; do :; done
mkdir -p "\$last"
printf '#!/bin/sh\nenv >"$work/started"\n' >"\$last/Rovana"
chmod 755 "\$last/Rovana"
EOF
  chmod 755 "$checkout/scripts/"*.sh
}
run_script() {
  make_checkout
  run env -u QT_QPA_PLATFORM "$@" bash "$checkout/scripts/run.sh"
}
# refused <text>...: run.sh stopped at once, before installing, saying each
# text.
refused() {
  local text
  expect_rc 1
  expect "stopped before installing" test ! -e "$work/reached"
  for text; do
    expect "says \"$text\": $(cat "$out")" contains "$out" "$text"
  done
}
headless_line='xvfb-run -a -s "-screen 0 1280x900x24 +extension GLX" scripts/run.sh'

# A display number no server uses here: no socket file, no lock file, no
# abstract socket and no TCP port; none found is 77 (the case does not apply).
free_display() {
  local n
  for n in $(seq $((4000 + $$ % 2000)) $((4100 + $$ % 2000))); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
      continue
    fi
    if ! perl -MSocket -e 'socket(my $s, PF_UNIX, SOCK_STREAM, 0); exit(connect($s, pack_sockaddr_un("\0$ARGV[0]")) ? 0 : 1)' \
      "/tmp/.X11-unix/X$n" && ! (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null; then
      echo "$n"
      return 0
    fi
  done
  exit 77
}

case_root_stops_before_the_display_check() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "only root is stopped"
    exit 77
  fi
  run_script -u QTWEBENGINE_DISABLE_SANDBOX -u QTWEBENGINE_CHROMIUM_FLAGS -u DISPLAY -u WAYLAND_DISPLAY
  refused "QTWEBENGINE_DISABLE_SANDBOX=1"
  expect "and no more: $(cat "$out")" test "$(wc -l <"$out")" -eq 1
}

case_no_display() {
  run_script -u DISPLAY -u WAYLAND_DISPLAY
  refused "$headless_line"
}

case_dead_display() {
  local n
  n=$(free_display) || exit 77
  run_script -u WAYLAND_DISPLAY DISPLAY=":$n.0"
  refused "DISPLAY=:$n.0 names no running X server" "$headless_line"
}

case_dead_tcp_display() {
  local n
  n=$(free_display) || exit 77
  run_script -u WAYLAND_DISPLAY DISPLAY="127.0.0.1:$n"
  refused "DISPLAY=127.0.0.1:$n names no running X server" "port $((6000 + n))"
}

# Optional packages the display check asks dpkg about are as the case
# says, not as this machine has them: a dpkg-query first on PATH answers
# "installed" for the packages named in FAKE_INSTALLED only.
fake_dpkg() {
  mkdir -p "$work/bin"
  cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
for package; do :; done
case " $FAKE_INSTALLED " in
*" $package "*) printf 'install ok installed' ;;
*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac
EOF
  chmod 755 "$work/bin/dpkg-query"
}

case_wayland_only() {
  fake_dpkg
  run_script -u DISPLAY WAYLAND_DISPLAY=wayland-7 PATH="$work/bin:$PATH" FAKE_INSTALLED=
  refused "XWayland" "apt-get install qt6-wayland" "$headless_line"
  run_script -u DISPLAY WAYLAND_DISPLAY=wayland-7 PATH="$work/bin:$PATH" FAKE_INSTALLED=qt6-wayland
  refused "XWayland" "QT_QPA_PLATFORM=wayland scripts/run.sh" "$headless_line"
  expect "no advice to install what is there: $(cat "$out")" test -z "$(grep -F 'apt-get install qt6-wayland' "$out")"
}

# fake_x_server <n> <cookie>: an X server at display :<n> as far as the
# connection set-up goes, in the abstract namespace (no file appears outside
# the work folder). It lets in a client that sends the MIT cookie <cookie>,
# or any client when <cookie> is empty, and refuses the others with the
# reason an X server gives.
fake_x_server() {
  rm -f "$work/listening"
  perl -MSocket -e '
    my ($socket, $ready, $cookie) = @ARGV;
    # A probe that only connects closes without a word: no answer is owed.
    $SIG{PIPE} = "IGNORE";
    socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die;
    bind($s, pack_sockaddr_un("\0$socket")) or exit 3;
    listen($s, 5) or die;
    open(my $r, ">", $ready) or die;
    close($r);
    my $read = sub {
      my ($c, $n) = @_;
      my $v = "";
      while (length($v) < $n) { sysread($c, my $more, $n - length($v)) or last; $v .= $more }
      return $v;
    };
    my $pad = sub { my $n = shift; $n + (4 - $n % 4) % 4 };
    while (accept(my $c, $s)) {
      my $head = $read->($c, 12);
      next if length($head) < 12;
      my ($nameLength, $dataLength) = unpack("x6 v v", $head);
      my $name = substr($read->($c, $pad->($nameLength)), 0, $nameLength);
      my $data = substr($read->($c, $pad->($dataLength)), 0, $dataLength);
      if ($cookie eq "" || ($name eq "MIT-MAGIC-COOKIE-1" && $data eq $cookie)) {
        syswrite($c, pack("C x v v v", 1, 11, 0, 0));
      } else {
        my $why = "Authorization required, but no authorization protocol specified";
        my $padded = $why . ("\0" x ((4 - length($why) % 4) % 4));
        syswrite($c, pack("C C v v v", 0, length($why), 11, 0, length($padded) / 4) . $padded);
      }
      close($c);
    }' "/tmp/.X11-unix/X$1" "$work/listening" "${2:-}" &
  listener=$!
  trap 'kill "$listener" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -e "$work/listening" ] && return 0
    sleep 0.1
  done
  fail "the fake X server did not start"
}

case_live_display() {
  local n
  n=$(free_display) || exit 77
  fake_x_server "$n"
  run_script -u WAYLAND_DISPLAY DISPLAY=":$n" XDG_DATA_HOME="$work/data" XDG_CURRENT_DESKTOP=Test \
    QT_LOGGING_RULES='my.rule=true'
  expect_rc 0
  expect "went on to install: $(cat "$out")" test -e "$work/reached"
  expect "installs into the data home" test "$(tail -n 1 "$work/install-arguments")" = "$work/data/Rovana"
  if [ "$(id -u)" -ne 0 ]; then
    expect "with the menu's entries: $(cat "$work/install-arguments")" \
      test "$(head -n 2 "$work/install-arguments" | paste -sd ' ')" = "--menu $work/data/applications"
  else
    expect "root gets no menu entries" test "$(wc -l <"$work/install-arguments")" -eq 1
  fi
  expect "started the installed program" test -e "$work/started"
  expect "the web engine's set-up log silenced, the caller's rules last" \
    grep -qx 'QT_LOGGING_RULES=qt.webenginecontext.info=false;my.rule=true' "$work/started"

  # A relative ROVANA_HOME is taken from where the command was given.
  rm -f "$work/started"
  mkdir -p "$work/elsewhere"
  cd "$work/elsewhere"
  run_script -u WAYLAND_DISPLAY DISPLAY=":$n" ROVANA_HOME=cars/Rovana
  cd "$work"
  expect_rc 0
  expect "ROVANA_HOME names the folder: $(cat "$work/install-arguments")" \
    test "$(tail -n 1 "$work/install-arguments")" = "$work/elsewhere/cars/Rovana"
  expect "started there" test -x "$work/elsewhere/cars/Rovana/Rovana" -a -e "$work/started"
}

# The server takes the connection but refuses the client, as a session's X
# server refuses another user's programs (after su, without XAUTHORITY): said
# before anything is installed. With the session's cookie it lets them in.
case_refusing_display() {
  local n cookie=0123456789abcdef
  n=$(free_display) || exit 77
  fake_x_server "$n" "$cookie"
  run_script -u WAYLAND_DISPLAY DISPLAY=":$n" XAUTHORITY="$work/no-such-file"
  refused "The X server of DISPLAY=:$n refuses" "Authorization required" "XAUTHORITY" "$headless_line"
  # An authority file as xauth writes it: family, address, display number,
  # name and data, each but the family with its length before it.
  perl -e '
    my ($file, $number, $cookie) = @ARGV;
    my $field = sub { pack("n", length($_[0])) . $_[0] };
    open(my $f, ">:raw", $file) or die;
    print $f pack("n", 256), $field->("otherhost"), $field->($number + 1), $field->("MIT-MAGIC-COOKIE-1"),
      $field->("wrong-cookie-abc");
    print $f pack("n", 256), $field->("thishost"), $field->($number), $field->("MIT-MAGIC-COOKIE-1"),
      $field->($cookie);' "$work/Xauthority" "$n" "$cookie"
  run_script -u WAYLAND_DISPLAY DISPLAY=":$n" XAUTHORITY="$work/Xauthority" XDG_DATA_HOME="$work/data"
  expect_rc 0
  expect "let in with the session's cookie: $(cat "$out")" test -e "$work/started"
}

# A Rovana running from the program folder holds its lock: run.sh says so
# before it installs or builds anything.
case_running_program_stops_before_installing() {
  mkdir -p "$work/data/Rovana"
  printf '4242\nRovana\nhost\n' >"$work/data/Rovana/Rovana.lock"
  exec 9>>"$work/data/Rovana/Rovana.lock"
  flock -n 9
  run_script QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data"
  exec 9>&-
  refused "Rovana is running from $work/data/Rovana"
  expect "nothing started" test ! -e "$work/started"
  # A lock left behind by a program that ended stops nothing.
  run_script QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data"
  expect_rc 0
  expect "went on: $(cat "$out")" test -e "$work/started"
}

# The README's headless block, typed on a fresh machine (no xvfb-run yet), is
# what the display check there says to type: it installs first.
case_readme_headless_line() {
  local block
  block=$(sed -n '1,/^## /p' "$source_dir/README.md" | grep -E '^    .*xvfb-run' | sed 's/^    //')
  expect "the README's headless block: $block" test "$block" = "scripts/install-deps.sh && $headless_line"
  mkdir -p "$work/fresh"
  ln -s /usr/bin/* "$work/fresh/"
  rm "$work/fresh/xvfb-run"
  run_script -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/fresh"
  refused "run it headless: $block"
}

case_kept_folder_inside_the_checkout() {
  run_script QT_QPA_PLATFORM=offscreen ROVANA_HOME="$checkout/build/Rovana"
  refused "inside the checkout"
}

"case_$case_name"
if [ "$failures" -gt 0 ]; then
  echo "$case_name: $failures failed" >&2
  exit 1
fi
echo "$case_name: passed"
