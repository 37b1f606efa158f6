#!/usr/bin/env bash
# Every table of a demo folder through LibreOffice Calc and back, as a user edits one: exported by
# `vudcli export`, opened in Calc with tab as separator, UTF-8 and "Format quoted field as text",
# saved again as tab-separated UTF-8 text, and read by `vudcli import --dry-run`, which has to find
# nothing changed. Texts that need care (digits only, a formula, a double quote, blanks at the
# ends, escapes, bytes that are no clean text), list names a spreadsheet could take for a formula
# ("==", "@") and the extremes of each kind of number are put into the folder first, through
# export and import.
#
#   CalcRoundTrip.sh VUDCLI
#
# Exits 77 (skipped) where soffice is missing; `scripts/deps.sh test` installs it.
set -euo pipefail
vudcli=$1

if ! command -v soffice >/dev/null; then
  echo "soffice not found: the Calc round trip test is skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

data=$work/data
"$vudcli" demo "$data" >/dev/null

# --- cells that need care, put into the folder ---------------------------------------------------
# TABLE|COLUMN|ROW (1 = the first line after the header)|the cell as export writes it
# shellcheck disable=SC1003 # backslashes of the escapes, not of the quotes
edits=(
  'units|characterName|1|"0123"'
  'units|charKanName|1|"-5"'
  'grades|gradeTitle|1|"1.5"'
  'grades|imageFile|1|"12:30"'
  "grades|gradeTitle|2|\\hex:FF41$(printf '%060d' 0)"
  'buttons|cmdInfo|1|"007"'
  'buttons|cmdInfo|2|"=1+1"'
  'buttons|cmdInfo|3|"A""B"'
  'buttons|cmdInfo|4|" 앞 뒤 "'
  'buttons|cmdInfo|5|"+1"'
  'buttons|cmdInfo|6|"@sum"'
  'buttons|cmdInfo|7|"1E5"'
  'buttons|cmdInfo|8|"2024/01/02"'
  'buttons|needUpgrade|1|2024-01-01'
  'buttons|needUpgrade|2|50%'
  'buttons|needUpgrade|3|true'
  "buttons|needUpgrade|4|'apostrophe"
  'buttons|cmdKanInfo|1|탭\t줄\n끝\\'
  'buttons|cmdKanInfo|2|"""따옴표"""'
  'buttons|gold|1|-2147483648'
  'buttons|tree|1|2147483647'
  'buttons|compareOp1|1|"=="'
  'buttons|compareOp2|1|<='
  'buttons|cmdHotkey|1|"@"'
  'objecttypes|attribute|1|4294967295'
  'objecttypes|sizeClass|1|H'
  'objecttypes|landPercent[0]|1|-32768'
  'objecttypes|buildPercent|1|32767'
)
# The edits' cells (file 1) in a TSV (file 2): with mode=set, the TSV with them put in; with
# mode=get, the edits as the TSV has their cells.
# shellcheck disable=SC2016 # awk's fields
cells_awk='
  NR == FNR {
    split($0, e, "|")
    cell[e[2] SUBSEP e[3]] = substr($0, length(e[1] e[2] e[3]) + 4)
    table = e[1]
    next
  }
  FNR == 1 {
    for (i = 1; i <= NF; i++) at[$i] = i
    for (k in cell) {
      split(k, p, SUBSEP)
      if (!(p[1] in at)) { print "no column " p[1] > "/dev/stderr"; exit 1 }
    }
  }
  FNR > 1 {
    for (k in cell) {
      split(k, p, SUBSEP)
      if (p[2] != FNR - 1) continue
      if (mode == "set") $(at[p[1]]) = cell[k]
      else print table "|" p[1] "|" p[2] "|" $(at[p[1]])
    }
  }
  mode == "set" { print }'
for table in $(printf '%s\n' "${edits[@]}" | cut -d'|' -f1 | uniq); do
  printf '%s\n' "${edits[@]}" | awk -F'|' -v t="$table" '$1 == t' >"$work/$table.edits"
  "$vudcli" export "$table" "$data" >"$work/$table.tsv"
  awk -F'\t' -v OFS='\t' -v mode=set "$cells_awk" "$work/$table.edits" "$work/$table.tsv" \
    >"$work/$table.edited.tsv"
  status=0
  "$vudcli" import "$work/$table.edited.tsv" "$data" >"$work/$table.changes" 2>&1 || status=$?
  # One change per edit, each a field of its own.
  changes=$(wc -l <"$work/$table.changes") wanted=$(wc -l <"$work/$table.edits")
  if [ "$status" -ne 0 ] || [ "$changes" -ne "$wanted" ]; then
    fail "import of the edited $table exited $status, with: $(cat "$work/$table.changes")"
  fi
  "$vudcli" export "$table" "$data" >"$work/$table.tsv"
  awk -F'\t' -v mode=get "$cells_awk" "$work/$table.edits" "$work/$table.tsv" |
    LC_ALL=C sort >"$work/$table.written"
  LC_ALL=C sort "$work/$table.edits" | diff -u - "$work/$table.written" >"$work/$table.diff" ||
    fail "export writes the edited $table cells otherwise (- as set, + as written):
$(cat "$work/$table.diff")"
done

# --- every table through Calc ------------------------------------------------------------------
# Calc's CSV filter options, by position: field separator (9 = tab), text delimiter (34 = "),
# character set (76 = UTF-8), first line (1), column formats (none: Standard), language (1033 =
# English (USA), so that the machine's locale does not matter); then on opening: format quoted
# field as text (true), detect special numbers (false), two tokens that only saving reads, trim
# spaces (false); on saving: quote all text cells, numbers as numbers (true, Calc's default), cell
# contents as shown (true, the default), formulas instead of their values (false), trim spaces
# (false).
calc=(soffice "-env:UserInstallation=file://$work/profile" --headless)
open_options='Text - txt - csv (StarCalc):9,34,76,1,,1033,true,false,false,false,false'
# how text cells are quoted|the options on saving
saves=(
  'as needed|9,34,76,1,,1033,false,true,true,false,false'
  'all of them|9,34,76,1,,1033,true,true,true,false,false'
)
tables=(units grades levels buttons magic upgrades abilities objecttypes)
exported=()
for table in "${tables[@]}"; do
  "$vudcli" export "$table" "$data" >"$work/$table.tsv"
  exported+=("$work/$table.tsv")
done
for save in "${saves[@]}"; do
  quoting=${save%%|*}
  out=$work/calc-${quoting// /-}
  if ! "${calc[@]}" --infilter="$open_options" \
    --convert-to "csv:Text - txt - csv (StarCalc):${save#*|}" --outdir "$out" \
    "${exported[@]}" >"$work/calc.log" 2>&1; then
    fail "soffice failed (text cells quoted $quoting): $(cat "$work/calc.log")"
    continue
  fi
  for table in "${tables[@]}"; do
    saved=$out/$table.csv
    if [ ! -s "$saved" ]; then
      fail "Calc saved no $table (text cells quoted $quoting): $(cat "$work/calc.log")"
      continue
    fi
    lines=$(wc -l <"$saved") exported_lines=$(wc -l <"$work/$table.tsv")
    [ "$lines" -eq "$exported_lines" ] ||
      fail "Calc saved $table with $lines lines, export wrote $exported_lines"
    status=0
    "$vudcli" import "$saved" "$data" --dry-run >"$work/import.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || [ -s "$work/import.log" ]; then
      fail "$table through Calc (text cells quoted $quoting): import --dry-run exited $status:
$(head -n 20 "$work/import.log")"
    fi
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures Calc round trip check(s) failed"
  exit 1
fi
echo "every table came back from Calc unchanged"
