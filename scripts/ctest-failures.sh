#!/usr/bin/env bash
# ctest-failures.sh LOG : prints, in a few dozen lines, why the test run whose output is in LOG
# failed: the failed tests, the last lines each one printed, and what the run itself reported
# (sanitizer reports, skips that fail the run, files or processes left behind). .ci/run prints this at its very
# end, where a CI page that keeps only the tail of the output still shows it.
# Exits 1 when LOG cannot be read.
set -euo pipefail
log="$1"
[ -r "$log" ] || { echo "ctest-failures.sh: cannot read $log" >&2; exit 1; }

# Lines are cut to 240 characters: ctest pads its result lines with dots to the widest name.
cut_lines() { cut -c 1-240; }

grep -E 'tests passed, [0-9]+ tests failed' "$log" | cut_lines || true

# A failed test's output follows its result line, up to the next result or start line (ctest
# prints each finished test's output in one block, even with -j). For the first four failures,
# the assertion and sanitizer lines come first (a gtest failure line and the three after it, up to
# 16 lines), then the block's last 8 lines; the others are shown by name.
awk '
  function flush(   i, k, first) {
    if (name == "") return
    shown++
    if (shown <= 4) {
      print "---- " name
      k = 0
      for (i = 1; i <= n && k < 16; i++) {
        if (buf[i] ~ /: Failure$|ERROR: |SUMMARY: |Tracer caught|runtime error:|WARNING: ThreadSanitizer|terminate called|Timeout/) {
          for (j = i; j <= n && j < i + 4 && k < 16; j++) { print buf[j]; k++ }
          i = j - 1
        }
      }
      if (k > 0) print "  ..."
      # The tail without gtest'\''s closing summary, which repeats the name.
      m = 0
      for (i = 1; i <= n; i++)
        if (buf[i] !~ /^$|^\[----------\] (Global|[0-9]+ tests? from)|^\[==========\]|^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ tests?,|^\[  FAILED  \] [^ ]+$|^ *[0-9]+ FAILED TESTS?$/)
          tail[++m] = buf[i]
      first = (m > 8) ? m - 7 : 1
      for (i = first; i <= m; i++) print tail[i]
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
sed -n '/^==== These skips fail the run/,/^[^ ]/p' "$log" | head -n 30 | cut_lines
sed -n '/^Sanitizer reports:/,$p' "$log" | head -n 30 | cut_lines
sed -n '/^The tests left these in the temporary folder/,$p' "$log" | head -n 12 | cut_lines
sed -n '/^The temporary folder could not be removed/,$p' "$log" | head -n 20 | cut_lines
