#!/bin/sh
# A man page must render without a single groff warning, and agree with the program's --help on
# the exit statuses and the input format.
# Usage: man_page_test.sh MAN_PAGE PROGRAM
set -eu
warnings=$(groff -man -ww -z "$1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

help=$("$2" --help)
page=$(groff -man -Tascii -P-cbou "$1" 2>/dev/null)
for status in 0 1 2; do
  echo "$help" | grep -q "^ $status  " || { echo "--help lacks exit status $status"; exit 1; }
  echo "$page" | sed -n '/^EXIT STATUS/,/^[A-Z]/p' | grep -q "^ *$status  " ||
    { echo "the man page lacks exit status $status"; exit 1; }
done
for phrase in "whitespace" "32-bit" "optional" "missing at the end"; do
  echo "$help" | tr '\n' ' ' | grep -q "$phrase" || { echo "--help lacks '$phrase'"; exit 1; }
  echo "$page" | tr '\n' ' ' | tr -s ' ' | grep -q "$phrase" ||
    { echo "the man page lacks '$phrase'"; exit 1; }
done
