#!/usr/bin/env bash
# shows: the shell's first panels, in English and in German
# The shell: kelvolink without a stream-client command opens its Qt front end (the logo, then the
# welcome panel), here in a 1280x720 window. The step runs it under a private Xvfb, saves a picture
# of each panel next to the stream's and closes it; then opens it once more in German
# (--locale de_DE) for its welcome panel. Its relay-configuration download goes to a closed
# loopback port.
set -euo pipefail
build="$1"
out="$build/demo-output"
mkdir -p "$out"
work="$(mktemp -d /tmp/kl-demo-shell-XXXXXX)"
xvfb_pid="" kl_pid=""
cleanup() {
  for p in $kl_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 8<> "$work/displayfd"
Xvfb -displayfd 8 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/displayfd" | tr -d '\n')"

mkdir -p "$work/config/Tarvo Corporation"
printf '[General]\nnetworkConfigURL=https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=127.0.0.1:1\nsupportSiteHost=localhost/demo-support\nsupportFeedbackEmail=feedback@localhost\n' \
  > "$work/config/Tarvo Corporation/KelvoLink.conf"
# Opens the shell with the arguments given, waits for its window and saves the logo (when $1 is
# not empty) and the welcome panel as shell-logo$2.png and shell-welcome$2.png; then closes it.
run_shell() {
  local logo="$1" suffix="$2"
  shift 2
  DISPLAY="$display" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
    "$build/shell/kelvolink" --windowed --size 1280x720 "$@" > "$work/shell.out" 2>&1 &
  kl_pid=$!
  win=""
  for _ in $(seq 300); do
    win="$(DISPLAY="$display" xdotool search --onlyvisible --name 'Kelvo Link' 2>/dev/null | head -n1 || true)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then echo "the shell window did not open"; cat "$work/shell.out"; exit 1; fi
  if [ -n "$logo" ]; then
    # The first picture once the window is drawn (a black window compresses to a few hundred bytes).
    for _ in $(seq 50); do
      DISPLAY="$display" import -window "$win" "$out/shell-logo$suffix.png" 2>/dev/null || true
      [ "$(stat -c %s "$out/shell-logo$suffix.png" 2>/dev/null || echo 0)" -gt 2000 ] && break
      sleep 0.2
    done
    echo "shell picture (logo): $out/shell-logo$suffix.png"
  fi
  sleep 4
  DISPLAY="$display" import -window "$win" "$out/shell-welcome$suffix.png" && echo "shell picture (welcome$suffix): $out/shell-welcome$suffix.png"
  kill "$kl_pid" 2>/dev/null || true
  wait "$kl_pid" 2>/dev/null || true
  kl_pid=""
}

run_shell logo ""
# The same shell in German, as a user asks for it with --locale; the welcome panel must greet in
# German (read off the picture), or the step fails.
run_shell "" -de --locale de_DE
"$(dirname "$0")/../demo-read-picture.sh" "$out/shell-welcome-de.png" 6 Willkommen
echo "demo: the shell speaks German when asked (--locale de_DE)"
