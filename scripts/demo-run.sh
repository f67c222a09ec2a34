#!/usr/bin/env bash
# Runs the demo programs of an already built tree (called by demo.sh).
set -euo pipefail
build="${1:-build/demo}"
if [ -x "$build/tools/kldemo/kldemo" ]; then
  "$build/tools/kldemo/kldemo"
else
  echo "demo: nothing to run yet"
fi
