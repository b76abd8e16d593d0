#!/bin/sh
# A man page must render without a single groff warning, and agree with the program's --help on
# the exit statuses, the input format, the synopsis and the options: every option that --help
# lists has its entry in OPTIONS, and every one but --help and --version an example there. Every
# example on the page must print what the page shows.
# Usage: man_page_test.sh MAN_PAGE PROGRAM
set -eu
warnings=$(groff -man -ww -z "$1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

help=$("$2" --help)
page=$(groff -man -Tascii -P-cbou "$1" 2>/dev/null)
section() { echo "$page" | sed -n "/^$1/,/^[A-Z]/p"; }
for status in 0 1 2; do
  echo "$help" | grep -q "^ $status  " || { echo "--help lacks exit status $status"; exit 1; }
  section "EXIT STATUS" | grep -q "^ *$status  " ||
    { echo "the man page lacks exit status $status"; exit 1; }
done
for phrase in "whitespace" "32-bit" "optional" "missing at the end" "FILE"; do
  echo "$help" | tr '\n' ' ' | grep -q "$phrase" || { echo "--help lacks '$phrase'"; exit 1; }
  echo "$page" | tr '\n' ' ' | tr -s ' ' | grep -q "$phrase" ||
    { echo "the man page lacks '$phrase'"; exit 1; }
done

usage=$(echo "$help" | head -n 1 | sed 's/^Usage: //')
section SYNOPSIS | grep -qF "$usage" || { echo "the synopsis lacks '$usage'"; exit 1; }

options=$(echo "$help" | sed -n 's/^  \(-[a-zA-Z], \|    \)\(--[a-z-]*\).*/\2/p')
[ -n "$options" ] || { echo "--help lists no options"; exit 1; }
for option in $options; do
  section OPTIONS | grep -q -- "^       \(-[a-zA-Z], \)\?$option\( \|=\|\$\)" ||
    { echo "the man page's OPTIONS lack $option"; exit 1; }
  case $option in --help | --version) continue ;; esac
  section OPTIONS | grep -q -- "^ *\\$ .* $option\([ ;=]\|\$\)" ||
    { echo "the man page's OPTIONS lack an example of $option"; exit 1; }
done

# Every example on the page runs as shown: each "$ " line, run in one scratch folder in turn with
# the program first on PATH, must print the lines below it (standard output and error together).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
examples=$(printf "%s\n" "$page" | awk '
  /^ *\$ / { indent = index($0, "$"); print "$" substr($0, indent + 1); next }
  indent && substr($0, 1, indent - 1) ~ /^ *$/ && length($0) >= indent { print ">" substr($0, indent); next }
  { indent = 0 }')
[ -n "$examples" ] || { echo "the man page has no examples"; exit 1; }
bin=$(cd "$(dirname "$2")" && pwd)
check() {
  [ -z "$command" ] && return
  got=$(cd "$scratch" && PATH="$bin:$PATH" sh -c "$command" 2>&1 || true)
  [ "$got" = "$expected" ] ||
    { printf '$ %s\nprinted\n%s\nnot\n%s\n' "$command" "$got" "$expected"; exit 1; }
}
command=""
expected=""
newline='
'
while IFS= read -r line; do
  case $line in
    '$'*) check; command=${line#'$ '}; expected="" ;;
    '>'*) expected="${expected:+$expected$newline}${line#>}" ;;
  esac
done <<END
$examples
END
check
