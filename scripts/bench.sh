#!/usr/bin/env bash
# Builds a Release tree and runs every benchmark program. Extra arguments go to each program
# (for example --benchmark_filter=Crc).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BUILD_BENCH=ON -DKL_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
status=0
for b in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
  echo "=== $(basename "$b")"
  "$b" "$@" || status=1
done
exit $status
