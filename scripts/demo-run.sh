#!/usr/bin/env bash
# Runs the demo steps of an already built tree (called by demo.sh): every scripts/demo.d/*.sh in
# order, each given the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build/demo}" && pwd)"
# Every program of the demo keeps its preferences, settings and caches in a folder of the demo's
# own under the build folder, never in the user's.
prefs="$build/demo-prefs"
mkdir -m 700 -p "$prefs/data" "$prefs/config" "$prefs/cache"
export XDG_DATA_HOME="$prefs/data" XDG_CONFIG_HOME="$prefs/config" XDG_CACHE_HOME="$prefs/cache"
echo "demo preferences folder: $prefs"
ran=0
for step in "$here"/demo.d/*.sh; do
  [ -e "$step" ] || continue
  echo "=== $(basename "$step" .sh)"
  bash "$step" "$build"
  ran=1
done
[ "$ran" = 1 ] || echo "demo: nothing to run yet"
