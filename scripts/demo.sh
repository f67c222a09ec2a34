#!/usr/bin/env bash
# Installs what is needed, builds the program and runs the demo against what exists on loopback.
# The install's and the build's output go to build/demo/build.log; the terminal shows a progress
# line while they run, then one line for each demo step and a summary (demo-run.sh).
# KL_BUILD_JOBS sets the build's parallel jobs (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/demo
mkdir -p "$build"
log="$build/build.log"
: > "$log"
jobs=${KL_BUILD_JOBS:-$(nproc)}
start=$SECONDS
# The last "[N/M]" line of the build so far, as "N of M steps".
progress() {
  local p
  p="$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 | tr -d '[]')"
  [ -n "$p" ] && echo "${p%/*} of ${p#*/} steps" || echo "starting"
}
{
  ./scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL_BUILD_TESTS=OFF
  cmake --build "$build" -j "$jobs"
} >> "$log" 2>&1 &
pid=$!
while kill -0 "$pid" 2> /dev/null; do
  printf '\rinstalling and building (%s, %d s; output in %s) ' "$(progress)" $((SECONDS - start)) "$log"
  sleep 2
done
if ! wait "$pid"; then
  echo
  echo "the build failed; its last lines (all of them are in $log):"
  tail -n 30 "$log"
  exit 2
fi
printf '\rbuilt in %d s (output in %s)%*s\n' $((SECONDS - start)) "$log" 30 ""
exec ./scripts/demo-run.sh "$build"
