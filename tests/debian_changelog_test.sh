#!/bin/sh
# The package's changelog is NEWS.md written as a Debian changelog: released versions only, items
# wrapped under 80 columns (semicolons kept), dates with the right weekday, and the build refuses
# a NEWS.md whose newest release is not the version being built.
# Usage: debian_changelog_test.sh DEBIAN_CHANGELOG_SCRIPT
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$1
convert() {
  cmake -DNEWS="$work/NEWS.md" -DOUTPUT="$work/changelog" -DPACKAGE=pkg -DVERSION="$1" \
    "-DMAINTAINER=A B <a@b.org>" -P "$script" >"$work/err" 2>&1
}

cat >"$work/NEWS.md" <<'NEWS'
# pkg news

An introduction, not part of any release.

## Next version (unreleased)

- Not released yet.

## 1.2.0 (2024-02-29)

- `--wide`: an item with a semicolon; it runs on past the seventy-nine columns that a changelog line
  may take, so it wraps onto continuation lines.
- Short.

## 1.1.0 (2023-10-31)

A paragraph
over two lines.
NEWS
cat >"$work/expected" <<'CHANGELOG'
pkg (1.2.0) unstable; urgency=medium

  * --wide: an item with a semicolon; it runs on past the seventy-nine columns
    that a changelog line may take, so it wraps onto continuation lines.
  * Short.

 -- A B <a@b.org>  Thu, 29 Feb 2024 00:00:00 +0000

pkg (1.1.0) unstable; urgency=medium

  * A paragraph over two lines.

 -- A B <a@b.org>  Tue, 31 Oct 2023 00:00:00 +0000
CHANGELOG
convert 1.2.0 || { cat "$work/err"; exit 1; }
diff -u "$work/expected" "$work/changelog"

if convert 1.3.0; then echo "a NEWS.md without the version built was accepted"; exit 1; fi
grep -q "the newest release is 1.2.0, not 1.3.0" "$work/err" || { cat "$work/err"; exit 1; }

printf '# pkg news\n\n## Next version (unreleased)\n\n- Soon.\n' >"$work/NEWS.md"
if convert 1.2.0; then echo "a NEWS.md without a release was accepted"; exit 1; fi
grep -q "no released version" "$work/err" || { cat "$work/err"; exit 1; }

# Releases of one day: each a minute after the one before, so that every entry is later.
printf '# pkg news\n\n## 1.0.2 (2024-03-01)\n\n- c\n\n## 1.0.1 (2024-03-01)\n\n- b\n\n## 1.0.0 (2024-03-01)\n\n- a\n' >"$work/NEWS.md"
convert 1.0.2 || { cat "$work/err"; exit 1; }
times=$(sed -n 's/^ -- .*  Fri, 01 Mar 2024 \(00:0[0-9]:00\) +0000$/\1/p' "$work/changelog" | tr '\n' ' ')
[ "$times" = "00:02:00 00:01:00 00:00:00 " ] || { echo "same-day times: '$times'"; exit 1; }
