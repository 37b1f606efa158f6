#!/usr/bin/env bash
# The Debian package that CPack makes from a built tree: its name and control fields (Depends as
# dpkg-shlibdeps computed it), its files and their modes, the programs' versions, the metainfo, the
# desktop entry and icons, the manual pages against the programs' --help, the bash completion of
# vudcli, and lintian. Nothing is installed: the package is taken apart with dpkg-deb in a
# temporary folder, removed at the end.
#
#   PackageTest.sh CPACK BUILD_DIR SOURCE_DIR VERSION
#
# Exits 77 (skipped) where dpkg-deb is missing; `scripts/deps.sh test` installs every tool used.
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4

if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb not found: the package test is skipped"
  exit 77
fi
completion_library=/usr/share/bash-completion/bash_completion
for tool in dpkg-shlibdeps appstreamcli desktop-file-validate man lintian "$completion_library"; do
  if ! command -v "$tool" >/dev/null && [ ! -r "$tool" ]; then
    echo "$tool not found: run scripts/deps.sh test"
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect() {  # WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

# --- the package -------------------------------------------------------------------------------
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/vudtool_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  echo "FAIL: no vudtool_${version}_${arch}.deb; cpack made: $(ls "$work/out")"
  exit 1
fi

# --- control fields ----------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
expect Package "$(field Package)" vudtool
expect Version "$(field Version)" "$version"
expect Architecture "$(field Architecture)" "$arch"
expect Section "$(field Section)" games
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': $(field Maintainer)"
depends=$(field Depends)
# Computed from the programs' libraries, each with the version dpkg-shlibdeps found.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "Depends has no '$library (>= ...)': $depends"
done
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "Description has no long description: $description"
too_long=$(awk 'length > 80' <<<"$description")
[ -z "$too_long" ] || fail "Description lines over 80 characters: $too_long"

# --- files: exactly these, owned by root, programs 755, the rest 644 ---------------------------
cat >"$work/expected" <<EOF
/usr/bin/vudcli
/usr/bin/vudtool
/usr/share/applications/vudtool.desktop
/usr/share/bash-completion/completions/vudcli
/usr/share/doc/vudtool/changelog.gz
/usr/share/doc/vudtool/copyright
/usr/share/icons/hicolor/128x128/apps/vudtool.png
/usr/share/icons/hicolor/256x256/apps/vudtool.png
/usr/share/icons/hicolor/48x48/apps/vudtool.png
/usr/share/icons/hicolor/scalable/apps/vudtool.svg
/usr/share/lintian/overrides/vudtool
/usr/share/man/man1/vudcli.1.gz
/usr/share/man/man1/vudtool.1.gz
/usr/share/metainfo/org.example.vudtool.metainfo.xml
EOF
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' "$work/contents" | LC_ALL=C sort >"$work/actual"
LC_ALL=C sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/actual" >"$work/files.diff" ||
  fail "the package's files differ from the list (- missing, + unexpected):
$(cat "$work/files.diff")"
wrong_modes=$(awk '$2 != "root/root" ||
  ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
  ($1 !~ /^d/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x") ||
  ($1 !~ /^d/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--")' "$work/contents")
[ -z "$wrong_modes" ] || fail "wrong owner or mode: $wrong_modes"

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share

# --- the programs ------------------------------------------------------------------------------
expect "vudcli --version" "$("$root/usr/bin/vudcli" --version)" "vudcli $version"
expect "vudtool --version" "$("$root/usr/bin/vudtool" --version)" "vudtool $version"
expect "changelog's newest entry" "$(zcat "$share/doc/vudtool/changelog.gz" | head -n 1 |
  sed -n 's/^vudtool (\([^)]*\)).*/\1/p')" "$version"

# --- AppStream metainfo ------------------------------------------------------------------------
metainfo=$share/metainfo/org.example.vudtool.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate --no-net: $(cat "$work/appstream.log")"
expect "metainfo ID" "$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")" org.example.vudtool
expect "metainfo's newest release" \
  "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)" "$version"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$share/applications/$launchable" ] || fail "metainfo launches '$launchable', not in the package"
screenshots=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
[ "$(wc -l <<<"$screenshots")" -eq 6 ] || fail "metainfo screenshots: $screenshots"
for url in $screenshots; do
  [ -f "$source/docs/${url##*/}" ] || fail "metainfo screenshot $url is not in docs/"
done

# --- desktop entry and icons -------------------------------------------------------------------
desktop=$share/applications/vudtool.desktop
validation=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$validation" ] || fail "desktop-file-validate: $validation"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "Exec runs '$exec_program', not in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon '$icon'"
for size in 48 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  # PNG width and height: big-endian at bytes 16 and 20.
  expect "$size px icon's size" "$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null |
    awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')" \
    "${size}x${size}"
done

# --- manual pages: no formatting warning, every command and option of --help -------------------
for program in vudtool vudcli; do
  page=$share/man/man1/$program.1.gz
  MANWIDTH=80 man --warnings -l "$page" >"$work/$program.txt" 2>"$work/$program.err" ||
    fail "man -l $program.1.gz failed"
  [ ! -s "$work/$program.err" ] || fail "man --warnings on $program.1: $(cat "$work/$program.err")"
  grep -q "^NAME" "$work/$program.txt" || fail "$program.1 renders no NAME section"
  for option in $("$root/usr/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" "$work/$program.txt" || fail "$program.1 does not mention $option"
  done
done
commands=$("$root/usr/bin/vudcli" --help | awk '/^Commands:/ {on = 1; next}
  on && /^$/ {exit} on && /^  [a-z]/ {print $1}')
[ "$(wc -w <<<"$commands")" -eq 10 ] || fail "vudcli --help lists these commands: $commands"
for command in $commands; do
  # A command's entry in the COMMANDS section, then every option of its own --help.
  grep -q "^       $command\b" "$work/vudcli.txt" || fail "vudcli.1 has no entry for $command"
  for option in $("$root/usr/bin/vudcli" "$command" --help | head -n 1 | grep -o -- '--[a-z-]*'); do
    grep -q -- "$option" "$work/vudcli.txt" || fail "vudcli.1 does not mention $command $option"
  done
done

# --- bash completion of vudcli, driven as readline would on a TAB ------------------------------
mkdir -p "$work/data/sub"
touch "$work/data/"{a.vud,B.JTP,c.wbx,icons.ure,d.json,notes.txt,t.tsv,U.TSV}
complete_line() {  # LINE: the sorted completions, as bash-completion offers them at its end
  (cd "$work/data" && bash -c '
    source "$1"
    source "$2"
    COMP_LINE=$3
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    function=$(complete -p vudcli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    "$function" vudcli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "
  ' _ "$completion_library" "$share/bash-completion/completions/vudcli" "$1" 2>/dev/null)
}
# line typed | completions (data files in any letter case and folders, sub being the folder)
while IFS='|' read -r line expected; do
  expect "completion of '$line'" "$(complete_line "$line")" "$expected"
done <<'EOF'
vudcli |--help --version build check demo diff dump export icons import lint merge
vudcli export |abilities buttons grades levels magic objecttypes units upgrades
vudcli export grades |sub
vudcli import |U.TSV sub t.tsv
vudcli import -|--dry-run --help --table
vudcli import --table |abilities buttons grades levels magic objecttypes units upgrades
vudcli import --dry-run t.tsv |sub
vudcli d|demo diff dump
vudcli -|--help --version
vudcli dump --|--frames --help
vudcli icons -|--help --over-black
vudcli demo --f|--force
vudcli lint -|--help
vudcli dump |B.JTP a.vud c.wbx icons.ure sub
vudcli dump --frames |B.JTP a.vud c.wbx icons.ure sub
vudcli dump a.vud |
vudcli check a.vud c|c.wbx
vudcli diff a.vud |B.JTP a.vud c.wbx icons.ure sub
vudcli diff a.vud B.JTP |
vudcli merge -|--help --name -o
vudcli merge |B.JTP a.vud c.wbx sub
vudcli merge a.vud B.JTP |B.JTP a.vud c.wbx sub
vudcli merge a.vud B.JTP c.wbx |
vudcli merge a.vud B.JTP c.wbx -o |B.JTP U.TSV a.vud c.wbx d.json icons.ure notes.txt sub t.tsv
vudcli merge --name |B.JTP U.TSV a.vud c.wbx d.json icons.ure notes.txt sub t.tsv
vudcli merge --name x.vud a.vud |B.JTP a.vud c.wbx sub
vudcli build |d.json sub
vudcli build d.json |B.JTP a.vud c.wbx sub
vudcli icons |icons.ure sub
vudcli icons --over-black icons.ure |sub
vudcli demo |sub
vudcli lint |sub
EOF

# --- lintian: no error and no warning (the overrides are explained in the README) --------------
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.log")"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures package check(s) failed"
  exit 1
fi
echo "package vudtool_${version}_${arch}.deb: every check passed"
