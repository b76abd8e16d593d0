#!/bin/sh
# Installs the build into a staging prefix: exactly the two programs and their man pages must
# land there, and the installed pivotcat must run.
# Usage: install_test.sh BUILD_DIR EXAMPLE_INPUT
set -eu
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$1" --prefix "$stage" >/dev/null
found=$(cd "$stage" && find . ! -type d | sort | tr '\n' ' ')
expected="./bin/paircat ./bin/pivotcat ./share/man/man1/paircat.1 ./share/man/man1/pivotcat.1 "
if [ "$found" != "$expected" ]; then
  echo "installed: $found"
  echo "expected:  $expected"
  exit 1
fi
out=$("$stage/bin/pivotcat" <"$2")
[ "$out" = "9534330" ] || { echo "installed pivotcat wrote '$out'"; exit 1; }
