#!/usr/bin/env bash
# Installs what is needed, builds a Debug tree with sanitizers and runs every test.
#   ./scripts/test.sh                 AddressSanitizer + UndefinedBehaviorSanitizer
#   ./scripts/test.sh --tsan          ThreadSanitizer
#   ./scripts/test.sh --tsan-threaded ThreadSanitizer, building and running only the labels whose
#                                     code starts or shares threads (scripts/tsan-labels.txt),
#                                     without their programs and tests that start none
#                                     (scripts/tsan-unthreaded.txt and tsan-unthreaded-tests.txt,
#                                     label single-thread)
#   ./scripts/test.sh --plain         no sanitizer (build/test-plain): the faster build shows the
#                                     tests that only pass because a sanitizer slows the program
#   --build-only / --test-only after the mode: only the build, or only the tests of a tree built
#                                     before (.ci/run uses them to build the ThreadSanitizer tree
#                                     while the first tree's tests run)
#   extra arguments after the mode go to ctest (for example -L core-runtime)
#   KL_BUILD_JOBS and KL_TEST_JOBS set the build's and the tests' parallel jobs
#   KL_TEST_MACHINE_HAS lists the needs of tests (tests/common/testneeds.h) this machine promises:
#                                     a test that skips for one of them fails (.ci/run sets it)
# Fails on a failed test, a sanitizer report of any process (the tests' children too), a skip
# that KL_TEST_MACHINE_HAS rules out, and anything a test left in the temporary folder. Prints
# every skipped test with its reason at the end.
# Each phase prints how long it took ("== phase ...: N s"; scripts/ci-time.sh reads them).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=asan
target=all
case "${1:-}" in
  --tsan) mode=tsan; shift ;;
  --tsan-threaded) mode=tsan; target=kl_threaded_tests; shift ;;
  --plain) mode=plain; shift ;;
esac
do_build=1
do_test=1
case "${1:-}" in
  --build-only) do_test=0; shift ;;
  --test-only) do_build=0; shift ;;
esac
if [ "$target" = kl_threaded_tests ]; then
  set -- -L "^($(grep -v '^#' scripts/tsan-labels.txt | grep -v '^[[:space:]]*$' | paste -sd '|'))\$" -LE '^single-thread$' "$@"
fi

phase_start=$SECONDS
# Prints how long the phase NAME took since the last call.
phase_done() {
  echo "== phase $1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

if [ "$do_build" = 1 ]; then
  ./scripts/install-deps.sh
  phase_done "install ($mode)"
fi

if [ "$mode" = tsan ]; then
  san="thread"
elif [ "$mode" = plain ]; then
  san=""
else
  san="address,undefined"
fi
build="build/test-$mode"
# KL_BUILD_JOBS sets the build's parallel jobs (default: one a processor).
jobs=${KL_BUILD_JOBS:-$(nproc)}
# Tests run two to a processor on a small machine: most of them spend their time waiting on
# processes, sockets and timers (a two-processor run kept the processors 43 % busy at one a
# processor). Under ThreadSanitizer, three to two processors there: its programs are several
# times slower; one to a processor left two processors idle a third of the time, and two to a
# processor kept them 94 % busy and real-time tests (the demo host's network tests) then missed
# frames. KL_TEST_JOBS sets the number.
if [ "$mode" = tsan ]; then
  test_jobs=${KL_TEST_JOBS:-$(( jobs <= 4 ? (jobs * 3 + 1) / 2 : jobs ))}
else
  test_jobs=${KL_TEST_JOBS:-$(( jobs <= 4 ? jobs * 2 : jobs ))}
fi

if [ "$do_build" = 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKL_SANITIZE="$san" -DKL_BUILD_TESTS=ON -DKL_DEBUG_INFO=lines
  cmake --build "$build" -j "$jobs" --target "$target"
  phase_done "build ($mode, $target)"
fi
if [ "$do_test" = 0 ]; then
  exit 0
fi

# intercept_tls_get_addr=0: the runtime's record of each thread's dynamic TLS blocks guesses a
# block's bounds from the 16 bytes before it when the block starts 16 bytes into a page (a header
# of old glibc versions); with this glibc those bytes are the allocator's own chunk header, and the
# leak check then scanned a range from address 0x1628 and crashed in its tracer ("Tracer caught
# signal 11: addr=0x1628", one full run in three, after a test that loads Mesa's GL driver). Without
# the record the blocks are still found, through the thread's TLS pointers to them.
# Every sanitizer writes its reports into files, one per reporting process (log_path; the file is
# made only when there is something to report, and log_exe_name puts the program's name in its
# name), so that a report from a process whose exit status a test does not look at (a child it
# started: knlecho, netimpair ended by SIGTERM, the demo host) still fails the run. A report of
# a test's own process goes there too, and is printed at the end of the run instead of in the
# test's output. With GCC's separate runtimes, AddressSanitizer's (and LeakSanitizer's) reports go
# where UBSAN_OPTIONS' log_path says (the undefined-behaviour runtime sets the shared report path
# last), and UndefinedBehaviorSanitizer's own text always goes to the standard error; so its
# first report aborts the process (abort_on_error) and AddressSanitizer reports that abort, with
# the undefined-behaviour handler's stack, into the folder (handle_abort). A test that makes a
# process abort on purpose (a death test) restores SIGABRT's default in that process first.
san_reports="$PWD/$build/sanitizer-reports"
rm -rf "$san_reports" "$PWD/$build/tsan-reports"
mkdir -p "$san_reports"
san_log="log_path=$san_reports/report:log_exe_name=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0:suppressions=$PWD/tests/asan.supp:handle_abort=1:$san_log"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1:$san_log"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp:$san_log"
# The tests' temporary files go to a folder of this run (gtest's TempDir() and everything that
# honours TMPDIR); whatever is left in it afterwards is a test that did not clean up, and fails
# the run.
tmp_run="$(mktemp -d "${TMPDIR:-/tmp}/kl-test-run-XXXXXX")"
# Without a runtime folder Qt makes one of its own in the temporary folder.
runtime_run=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime_run="$(mktemp -d "${TMPDIR:-/tmp}/kl-test-runtime-XXXXXX")"
  export XDG_RUNTIME_DIR="$runtime_run"
fi
export TMPDIR="$tmp_run" TEST_TMPDIR="$tmp_run"
# A fresh tree knows no test's time, so ctest would start the tests in the order they are declared
# and a long one started last would run alone at the end; tests/ctest-costs.txt tells it the
# longest ones, and ctest starts those first.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -e "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  grep -v '^#' tests/ctest-costs.txt >"$costs"
fi
src_dir="$PWD"
cd "$build"
status=0
rm -f ctest-results.xml skipped-tests.txt
ctest --output-on-failure --output-junit "$PWD/ctest-results.xml" -j "$test_jobs" "$@" || status=$?
phase_done "tests ($mode, $target)"
# Every skipped test with the reason it gave, also into skipped-tests.txt (.ci/run prints the
# stages' lists again at its end). With KL_TEST_MACHINE_HAS set, a skip for a need the machine
# promises, or one that gives no need or build reason, fails the run.
"$src_dir/scripts/ctest-skips.py" ctest-results.xml skipped-tests.txt || status=1
if [ -n "$(ls -A "$san_reports")" ]; then
  echo "Sanitizer reports:" >&2
  for f in "$san_reports"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
left="$(find "$tmp_run" -mindepth 1 -maxdepth 1 -printf '%f
' | sort)"
if [ -n "$left" ]; then
  echo "The tests left these in the temporary folder ($tmp_run):"
  echo "$left" | head -n 50
  status=1
fi
# A process a test left running can still be writing there; that fails the run too, saying so.
if ! rm -rf "$tmp_run" ${runtime_run:+"$runtime_run"}; then
  echo "The temporary folder could not be removed ($tmp_run): a process a test started may still be running:"
  ps -eo pid,ppid,etimes,args --sort=-etimes | cut -c 1-200 | head -n 30
  status=1
fi
exit "$status"
