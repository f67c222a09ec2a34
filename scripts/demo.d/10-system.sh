#!/usr/bin/env bash
# shows: the system facts, the preferences folder and an @file of options
# System facts, the preferences folder (under a temporary data folder) and an @file of options.
set -euo pipefail
work="$(mktemp -d /tmp/kl-demo-system-XXXXXX)"
trap 'rm -rf "$work"' EXIT
printf -- '-width 1920 -height 1080\n"-title" "Living room PC"\n' > "$work/options.txt"
XDG_DATA_HOME="$work/data" "$1/tools/kldemo/kldemo" -fullscreen "@$work/options.txt" -- last | tee "$work/out.txt"
grep -q '^read back: *"written by kldemo"' "$work/out.txt" || { echo "demo: the preferences file did not read back" >&2; exit 1; }
echo "result: the file in the preferences folder read back; the @file and the command line gave $(grep -c '^  argument ' "$work/out.txt") arguments"
