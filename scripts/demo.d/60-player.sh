#!/usr/bin/env bash
# kelvolink streams the demo host into a window. With a display the window shows there; without
# one the step starts a private Xvfb, saves a picture of the window and the played sound (SDL's
# disk audio driver, turned into WAV with sox), and prints where they are.
set -euo pipefail
build="$1"
out="$build/demo-output"
mkdir -p "$out"
work="$(mktemp -d /tmp/kl-demo-player-XXXXXX)"
host_pid="" xvfb_pid="" kl_pid=""
cleanup() {
  for p in $kl_pid $host_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

(umask 077 && openssl rand -hex 32 > "$work/session.key")
"$build/tools/demohost/demohost" --address 127.0.0.1 --key-file "$work/session.key" --port-file "$work/port" \
  --width 1280 --height 720 --duration 8 --message-log "$work/host.log" &
host_pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "demo host did not start" >&2; exit 1; }

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  exec 9<> "$work/displayfd"
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '\n')"
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
fi

XDG_DATA_HOME="$work/prefs" "$build/shell/kelvolink" streaming_client --transport k_EStreamTransportUDP \
  --server "127.0.0.1:$(cat "$work/port")" --key-file "$work/session.key" > "$work/kelvolink.out" 2>&1 &
kl_pid=$!

if [ "$headless" = 1 ]; then
  win=""
  for _ in $(seq 300); do
    win="$(xdotool search --onlyvisible --name 'Kelvo Link|Streaming' 2>/dev/null | head -n1 || true)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 3
  if [ -n "$win" ] && import -window "$win" "$out/kelvolink-window.png" 2>/dev/null; then
    echo "window picture: $out/kelvolink-window.png"
  else
    echo "no window picture could be taken"
  fi
fi

status=0
wait "$kl_pid" || status=$?
kl_pid=""
grep -E "Session state|Streaming session complete" "$work/kelvolink.out" | sed 's/^INFO: /  /' || true
if [ "$headless" = 1 ] && [ -s "$work/audio.raw" ]; then
  # The disk driver writes the device's samples as they are: 32-bit float, stereo, 48 kHz.
  sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$work/audio.raw" "$out/kelvolink-audio.wav" 2>/dev/null &&
    echo "played sound: $out/kelvolink-audio.wav"
fi
echo "kelvolink exit code: $status"
cp "$work/prefs/Tarvo Corporation/KelvoLink/streaming_client.log" "$out/streaming_client.log" 2>/dev/null &&
  echo "log: $out/streaming_client.log"
exit "$status"
