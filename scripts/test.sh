#!/usr/bin/env bash
# Installs what is needed, builds a Debug tree with sanitizers and runs every test.
#   ./scripts/test.sh          AddressSanitizer + UndefinedBehaviorSanitizer
#   ./scripts/test.sh --tsan   ThreadSanitizer
#   extra arguments after the mode go to ctest (for example -L core-runtime)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=asan
if [ "${1:-}" = "--tsan" ]; then mode=tsan; shift; fi

./scripts/install-deps.sh

if [ "$mode" = tsan ]; then
  san="thread"
else
  san="address,undefined"
fi
build="build/test-$mode"
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKL_SANITIZE="$san" -DKL_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$PWD/tests/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# ThreadSanitizer writes its reports into files, one per reporting process, so that a report from a
# process whose exit status a test does not look at (a child it started) still fails the run.
tsan_reports="$PWD/$build/tsan-reports"
rm -rf "$tsan_reports"
mkdir -p "$tsan_reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp:log_path=$tsan_reports/report"
cd "$build"
status=0
ctest --output-on-failure -j "$jobs" "$@" || status=$?
if [ "$mode" = tsan ] && [ -n "$(ls -A "$tsan_reports")" ]; then
  echo "ThreadSanitizer reports:" >&2
  for f in "$tsan_reports"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
exit "$status"
