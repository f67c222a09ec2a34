#!/usr/bin/env bash
# Builds a Release tree and runs every benchmark program. Extra arguments go to each program
# (for example --benchmark_filter=Crc). With --compare it prints instead the ratios of the stream
# hot paths against their anchors (ISA-L, OpenSSL EVP, RapidJSON, plain UDP, libavcodec, ENet), each row measured side
# by side in at least 5 processes run in random order, with median, range and a verdict per row (an
# optional second argument: processes per row, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BUILD_BENCH=ON -DKL_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
if [ "${1:-}" = "--compare" ]; then
  exec python3 scripts/bench_compare.py "$build" "${2:-5}"
fi
status=0
for b in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
  echo "=== $(basename "$b")"
  "$b" "$@" || status=1
done
exit $status
