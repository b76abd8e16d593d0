#!/bin/sh
# Installs the build into a staging prefix: exactly the two programs, their man pages (gzipped,
# the same pages as in the build folder), their bash completions, the copyright file and the
# changelog must land there, and the installed pivotcat must run.
# Usage: install_test.sh BUILD_DIR EXAMPLE_INPUT
set -eu
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$1" --prefix "$stage" >/dev/null
found=$(cd "$stage" && find . ! -type d | sort | tr '\n' ' ')
expected="./bin/paircat ./bin/pivotcat ./share/bash-completion/completions/paircat \
./share/bash-completion/completions/pivotcat ./share/doc/catorder/changelog.gz \
./share/doc/catorder/copyright ./share/man/man1/paircat.1.gz ./share/man/man1/pivotcat.1.gz "
if [ "$found" != "$expected" ]; then
  echo "installed: $found"
  echo "expected:  $expected"
  exit 1
fi
for page in pivotcat paircat; do
  gzip -dc "$stage/share/man/man1/$page.1.gz" | cmp -s - "$1/doc/$page.1" ||
    { echo "the installed $page.1.gz is not the built page"; exit 1; }
done
grep -q "^License: MIT$" "$stage/share/doc/catorder/copyright" ||
  { echo "the copyright file does not name the MIT license"; exit 1; }
out=$("$stage/bin/pivotcat" <"$2")
[ "$out" = "9534330" ] || { echo "installed pivotcat wrote '$out'"; exit 1; }
