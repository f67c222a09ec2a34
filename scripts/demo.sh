#!/usr/bin/env bash
# Installs what is needed, builds the program and runs the demo against what exists on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
exec ./scripts/demo-run.sh "$build"
