#!/usr/bin/env bash
# Says whether a picture of the shell shows the given words, read by OCR (tesseract), so that a
# blank or garbled panel fails the demo step that saved it.
#   demo-read-picture.sh PICTURE PSM WORD...
# PSM is tesseract's page layout (6 a block of text, 11 sparse text). The shell draws light text on
# dark or blue backgrounds: the picture is turned black and white (light text black) at two
# thresholds, each read as it is and with its strokes thickened (large single digits, as on the
# PIN keys, are read in one of these and not always in the others). A WORD counts as seen when one
# of the readings holds it as a whole word, in any case.
# Prints what it read; exit 0 when every WORD was seen, 1 otherwise.
set -euo pipefail
picture="$1" psm="$2"
shift 2
command -v tesseract >/dev/null || { echo "cannot read the picture: tesseract is not installed (scripts/install-deps.sh installs it)"; exit 1; }
work="$(mktemp -d /tmp/kl-demo-ocr-XXXXXX)"
trap 'rm -rf "$work"' EXIT
missing=("$@")
for way in "60% " "75% " "60% -morphology Erode Disk:1" "75% -morphology Erode Disk:1"; do
  # shellcheck disable=SC2086 # the way's extra options are words of their own
  convert "$picture" -colorspace Gray -threshold ${way%% *} -negate ${way#* } "$work/ocr.png"
  text="$(tesseract "$work/ocr.png" - --psm "$psm" 2>/dev/null | tr -s ' \n' ' ')"
  echo "read: $text"
  still=()
  for word in "${missing[@]}"; do
    printf '%s\n' "$text" | grep -qiwF -- "$word" || still+=("$word")
  done
  missing=("${still[@]}")
  [ "${#missing[@]}" = 0 ] && exit 0
done
echo "not on the picture: ${missing[*]}"
exit 1
