#!/usr/bin/env bash
# kldemo and demofetch, run by hand (no XDG_* folders set, a home folder of their own): --help
# writes nothing at all, and a real run writes into BUILD/demo-prefs/, never under the home folder.
set -euo pipefail
build="$1"
home="$(mktemp -d "${TMPDIR:-/tmp}/kl-demo-home-XXXXXX")"
trap 'rm -rf "$home"' EXIT
run() { env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" "$@"; }
expect_empty_home() {
  local left
  left="$(find "$home" -mindepth 1 | head -n 5)"
  if [ -n "$left" ]; then
    echo "FAIL: $1 wrote into the home folder:"
    echo "$left"
    exit 1
  fi
}
for prog in kldemo demofetch; do
  out="$(run "$build/tools/$prog/$prog" --help)"
  echo "$out" | grep -q "^usage: $prog" || { echo "FAIL: $prog --help printed no usage: $out"; exit 1; }
  expect_empty_home "$prog --help"
done
out="$(run "$build/tools/kldemo/kldemo" one two)"
echo "$out" | grep -q 'read back: *"written by kldemo"' || { echo "FAIL: kldemo did not read its note back: $out"; exit 1; }
expect_empty_home "kldemo"
test -n "$(find "$build/demo-prefs/data" -path '*/kldemo/note.txt' 2>/dev/null)" || {
  echo "FAIL: kldemo's note is not in $build/demo-prefs/:"; find "$build/demo-prefs" | head; exit 1; }
echo "PASS"
