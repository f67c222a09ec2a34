#!/usr/bin/env bash
# Runs the demo steps of an already built tree (called by demo.sh): every scripts/demo.d/*.sh in
# order, each given the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build/demo}" && pwd)"
ran=0
for step in "$here"/demo.d/*.sh; do
  [ -e "$step" ] || continue
  echo "=== $(basename "$step" .sh)"
  bash "$step" "$build"
  ran=1
done
[ "$ran" = 1 ] || echo "demo: nothing to run yet"
