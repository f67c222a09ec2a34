#!/usr/bin/env bash
# ctest-failures.sh LOG : prints, in a few dozen lines, why the test run whose output is in LOG
# failed: the failed tests, the last lines each one printed, and what the run itself reported
# (ThreadSanitizer reports, files left in the temporary folder). .ci/run prints this at its very
# end, where a CI page that keeps only the tail of the output still shows it.
# Exits 1 when LOG cannot be read.
set -euo pipefail
log="$1"
[ -r "$log" ] || { echo "ctest-failures.sh: cannot read $log" >&2; exit 1; }

# Lines are cut to 240 characters: ctest pads its result lines with dots to the widest name.
cut_lines() { cut -c 1-240; }

grep -E 'tests passed, [0-9]+ tests failed' "$log" | cut_lines || true

# A failed test's output follows its result line, up to the next result or start line (ctest
# prints each finished test's output in one block, even with -j). The last 20 lines of the first
# four failures are shown; the others by name.
awk '
  function flush() {
    if (name == "") return
    shown++
    if (shown <= 4) {
      print "---- " name
      first = (n > 20) ? n - 19 : 1
      for (i = first; i <= n; i++) print buf[i]
    } else {
      print "---- " name " (output not shown)"
    }
    name = ""; n = 0
  }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ || /^ *Start +[0-9]+:/ {
    flush()
    if ($0 ~ /^ *[0-9]+\/[0-9]+ Test/ && $0 ~ /\*\*\*/ && $0 !~ /\*\*\*Skipped/) {
      name = $0; sub(/ \.\.\.+/, " ...", name)
    }
    next
  }
  /^The following tests FAILED:/ || /^Label Time Summary:/ || /^Total Test time/ { flush(); next }
  name != "" { buf[++n] = $0 }
  END { flush() }
' "$log" | cut_lines

sed -n '/^The following tests FAILED:/,/^$/p' "$log" | head -n 30 | cut_lines
sed -n '/^ThreadSanitizer reports:/,$p' "$log" | head -n 30 | cut_lines
sed -n '/^The tests left these in the temporary folder/,$p' "$log" | head -n 12 | cut_lines
