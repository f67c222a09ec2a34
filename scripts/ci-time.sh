#!/usr/bin/env bash
# Times a cold CI run the way the CI machine makes one: a fresh clone of this repository's
# committed HEAD, no compiler cache (CCACHE_DISABLE=1), pinned to two processors, `.ci/run` with
# CI=true. Prints the time of each phase (the "== phase" lines scripts/test.sh writes), the tests'
# summary lines, and the total last.
#   KL_CI_CPUS   processors to pin to (taskset list), default 0,1
#   KL_CI_KEEP=1 keep the clone and its build trees (default: removed, the log is kept)
# The full log is written to build/ci-time/ci.log of this checkout.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
cpus="${KL_CI_CPUS:-0,1}"
out="$src/build/ci-time"
mkdir -p "$out"
work="$(mktemp -d "$out/run-XXXXXX")"
log="$out/ci.log"

git clone -q --no-hardlinks "$src" "$work/repo"
echo "ci-time: $(git -C "$work/repo" log -1 --format='%h %s' | cut -c1-100)"
echo "ci-time: pinned to processors $cpus ($(taskset -c "$cpus" nproc) of $(nproc)), load $(cut -d' ' -f1-3 /proc/loadavg)"
start=$SECONDS
status=0
(cd "$work/repo" && CI=true CCACHE_DISABLE=1 taskset -c "$cpus" bash .ci/run) >"$log" 2>&1 </dev/null || status=$?
total=$((SECONDS - start))

grep -E '^== phase' "$log" || true
grep -E '^[0-9]+% tests passed|^Total Test time' "$log" || true
if [ "${KL_CI_KEEP:-0}" != 1 ]; then
  rm -rf "$work"
fi
echo "ci-time: .ci/run exited $status; log in $log"
printf 'ci-time: total %d min %02d s\n' $((total / 60)) $((total % 60))
exit "$status"
