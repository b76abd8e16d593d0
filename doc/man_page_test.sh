#!/bin/sh
# man_page refuses a page that would lose or invent text: a marker that names nothing, a paragraph
# that nothing takes (also one named after an option that the table lacks), and two paragraphs of
# one name each end the run with status 1 and say why, and leave no page behind.
# Usage: man_page_test.sh MAN_PAGE_WRITER TEMPLATE PARTS
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
refuses() {  # refuses WHY TEMPLATE PARTS
  status=0
  "$MAN_PAGE" "$2" "$3" pivotcat 1.0 "$scratch/page.1" 2>"$scratch/err" || status=$?
  [ "$status" -eq 1 ] && grep -qF -- "$1" "$scratch/err" && [ ! -e "$scratch/page.1" ] ||
    { echo "expected status 1 and '$1', got $status: $(cat "$scratch/err")"; exit 1; }
}
MAN_PAGE=$1
sed 's/@limits@/@limit@/' "$2" >"$scratch/template"
refuses "@limit@ names nothing" "$scratch/template" "$3"
sed 's/@limits@//' "$2" >"$scratch/template"
refuses "nothing takes the paragraph limits" "$scratch/template" "$3"
sed 's/^\.\\" == --narrow$/.\\" == --narrower/' "$3" >"$scratch/parts"
refuses "nothing takes the paragraph --narrower" "$2" "$scratch/parts"
{ cat "$3"; printf '.\\" == other\nx\n'; } >"$scratch/parts"
refuses "two paragraphs named other" "$2" "$scratch/parts"
"$MAN_PAGE" "$2" "$3" pivotcat 1.0 "$scratch/page.1" || { echo "the real parts are refused"; exit 1; }
