#!/usr/bin/env bash
# Runs the demo steps of an already built tree (called by demo.sh): every scripts/demo.d/*.sh in
# order, each given the build folder. Each step gets one line on the terminal, what it shows (its
# "# shows:" line) and its result (passed, skipped or failed, with the step's "result:" line or
# else its last line); its
# whole output goes to its log under demo-output/steps/. A step that fails does not stop the
# others. The end is a summary: the steps that passed, were skipped or failed, and where the
# pictures, the sound and the logs are. Exit status 1 when a step failed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build/demo}" && pwd)"
# Every program of the demo keeps its preferences, settings and caches in a folder of the demo's
# own under the build folder, never in the user's.
prefs="$build/demo-prefs"
mkdir -m 700 -p "$prefs/data" "$prefs/config" "$prefs/cache"
export XDG_DATA_HOME="$prefs/data" XDG_CONFIG_HOME="$prefs/config" XDG_CACHE_HOME="$prefs/cache"
out="$build/demo-output"
logs="$out/steps"
mkdir -p "$logs"
passed=() skipped=() failed=()
for step in "$here"/demo.d/*.sh; do
  [ -e "$step" ] || continue
  name="$(basename "$step" .sh)"
  shows="$(sed -n 's/^# shows: //p' "$step" | head -n 1)"
  log="$logs/$name.log"
  printf '%-16s %s ... ' "$name" "${shows:-$name}"
  start=$SECONDS
  bash "$step" "$build" > "$log" 2>&1 < /dev/null
  rc=$?
  # The step's own "result:" line, else its last line.
  last="$(sed -n 's/^result: //p' "$log" | tail -n 1)"
  [ -n "$last" ] || last="$(grep -v '^[[:space:]]*$' "$log" | tail -n 1)"
  last="$(cut -c1-160 <<< "$last")"
  took=$((SECONDS - start))
  if [ "$rc" != 0 ]; then
    failed+=("$name")
    echo "FAILED (exit $rc, ${took} s): $last"
    echo "    the step's output: $log"
  elif grep -qi 'skipped' <<< "$last"; then
    skipped+=("$name")
    echo "skipped: $last"
  else
    passed+=("$name")
    echo "passed (${took} s)${last:+: $last}"
  fi
done
echo
echo "demo summary: ${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
[ "${#failed[@]}" = 0 ] || echo "  failed:  ${failed[*]}"
[ "${#skipped[@]}" = 0 ] || echo "  skipped: ${skipped[*]}"
pictures="$(find "$out" -maxdepth 1 -name '*.png' | wc -l)"
sounds="$(find "$out" -maxdepth 1 -name '*.wav' | wc -l)"
echo "  pictures ($pictures PNG) and sound ($sounds WAV): $out/"
echo "  each step's output: $logs/"
echo "  the build's output: $build/build.log"
echo "  the demo's preferences, settings and program logs: $prefs/"
[ "${#failed[@]}" = 0 ]
