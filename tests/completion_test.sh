#!/bin/bash
# The bash completion, loaded into bash as bash-completion loads it: what it offers for a few
# command lines of PROGRAM.
# Usage: completion_test.sh COMPLETION_SCRIPT PROGRAM
set -u
source "$1" || exit 1
program=$2
failures=0

# Completes the last of the words given, as bash does at a TAB, and checks the offers.
expect() {
  local want=$1
  shift
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _catorder
  local got="${COMPREPLY[*]}"
  if [[ $got != "$want" ]]; then
    echo "completing '$*': offered '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect "--newline" --ne
expect "--threads=" --thr
expect "1 2 4 8 16 32 64" --threads =
expect "1 16" --threads = 1
expect "4" --threads 4
expect "--narrow --no-count --newline" --n
expect "--reverse" --rev
expect "" --bogus

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/list.txt" "$dir/--newline"
expect "$dir/list.txt" "$dir/li"
expect "$dir/--newline" -- "$dir/--"
complete -p "$(basename "$program")" >/dev/null || { echo "no completion for $program"; exit 1; }
exit $((failures > 0))
