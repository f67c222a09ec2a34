#!/usr/bin/env bash
# shows: kelvolink streams the demo host into a window: a picture of it and the played sound
# kelvolink streams the demo host into a window. With a display the window shows there; without
# one the step starts a private Xvfb, waits for the player's first presented frame (its log line
# that the start-up screen closed), saves a picture of the window, checks that it shows the demo
# host's colour bars, saves the played sound (SDL's disk audio driver, turned into WAV with sox),
# and prints where they are. The player keeps its files in the demo's own preferences folder
# (demo-run.sh sets it under the build folder), never in the user's.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/demo-output"
mkdir -p "$out"
: "${XDG_DATA_HOME:?is set by demo-run.sh to the preferences folder of the demo}"
picture=0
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
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '\n')"
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
fi

"$build/shell/kelvolink" streaming_client --transport k_EStreamTransportUDP \
  --server "127.0.0.1:$(cat "$work/port")" --key-file "$work/session.key" > "$work/kelvolink.out" 2>&1 &
kl_pid=$!

if [ "$headless" = 1 ]; then
  win=""
  for _ in $(seq 300); do
    win="$(xdotool search --onlyvisible --name 'Kelvo Link|Streaming' 2>/dev/null | head -n1 || true)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  # The first presented frame: the player logs that its start-up screen closed once it took one.
  shown=0
  for _ in $(seq 600); do
    grep -q "Start-up screen closed" "$work/kelvolink.out" 2>/dev/null && { shown=1; break; }
    kill -0 "$kl_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ "$shown" = 1 ] || echo "the player showed no stream frame within 30 s"
  # Then pictures until one shows the colour bars (the next presents follow within a frame or two).
  for _ in $(seq 20); do
    [ -n "$win" ] && [ "$shown" = 1 ] || break
    if import -window "$win" "$out/kelvolink-window.png" 2>/dev/null &&
       convert "$out/kelvolink-window.png" "$work/window.ppm" 2>/dev/null &&
       python3 "$here/demo-check-picture.py" "$work/window.ppm" > "$work/picture-check.txt"; then
      picture=1
      break
    fi
    sleep 0.1
  done
  if [ -s "$out/kelvolink-window.png" ]; then
    echo "window picture: $out/kelvolink-window.png"
    cat "$work/picture-check.txt" 2>/dev/null || true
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
cp "$XDG_DATA_HOME/Tarvo Corporation/KelvoLink/streaming_client.log" "$out/streaming_client.log" 2>/dev/null &&
  echo "log: $out/streaming_client.log"
if [ "$headless" = 1 ] && [ "$picture" != 1 ]; then
  echo "demo: the window did not show the stream's colour bars" >&2
  [ "$status" != 0 ] || status=1
fi
if [ "$status" = 0 ] && [ "$headless" = 1 ]; then
  echo "result: the window showed the demo host's colour bars (kelvolink-window.png), the sound played (kelvolink-audio.wav)"
elif [ "$status" = 0 ]; then
  echo "result: the stream ran to its end in a window on this display"
fi
exit "$status"
