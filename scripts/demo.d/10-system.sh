#!/usr/bin/env bash
# shows: the system facts, the preferences folder and an @file of options
# System facts, the preferences folder (under a temporary data folder) and an @file of options.
set -euo pipefail
work="$(mktemp -d /tmp/kl-demo-system-XXXXXX)"
trap 'rm -rf "$work"' EXIT
printf -- '-width 1920 -height 1080\n"-title" "Living room PC"\n' > "$work/options.txt"
XDG_DATA_HOME="$work/data" "$1/tools/kldemo/kldemo" -fullscreen "@$work/options.txt" -- last
