#!/usr/bin/env bash
# shows: the user's road in the shell against the demo host, a picture of every panel
# The user's road in the shell: kelvolink (with the shell probe's log of what its window shows)
# under a private Xvfb, driven by xdotool key presses, against the demo host: logo, welcome, the
# computers list, choosing the demo host, the pairing PIN (which this script types into the host),
# the network test and its results, the main panel, the settings (their tiles, the streaming
# presets and the streaming options with their arrows), Start Playing with the host asking for a
# streaming PIN (typed on the shell's keypad), the stream in the same process, and the fresh shell
# after it. A picture of every panel and of the stream goes to demo-output; the settings and
# keypad pictures are read back by OCR, so a blank or unlabelled one fails the step.
# Client and host run inside network namespaces made here (a veth pair, 10.71.9.0/24), so no
# discovery broadcast reaches a real network; without root the step is skipped.
set -euo pipefail
build="$1"
out="$build/demo-output"
probe="$build/tools/shellprobe/kelvolink_shellprobe"
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
  echo "shell road demo skipped: creating network namespaces needs root and iproute2"
  exit 0
fi
if [ ! -x "$probe" ]; then
  echo "shell road demo skipped: $probe was not built"
  exit 0
fi
mkdir -p "$out"
tag="kl-demo-road-$$"
work="$(mktemp -d /tmp/kl-demo-road-XXXXXX)"
chmod 700 "$work"
host_pid="" xvfb_pid="" kl_pid=""
cleanup() {
  for p in $kl_pid $xvfb_pid $host_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  ip netns del "$tag-c" 2>/dev/null || true
  ip netns del "$tag-h" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$tag-c"
ip netns add "$tag-h"
for ns in c h; do ip netns exec "$tag-$ns" ip link set lo up; done
ip link add klrc type veth peer name klrh
ip link set klrc netns "$tag-c"
ip link set klrh netns "$tag-h"
ip netns exec "$tag-c" ip addr add 10.71.9.1/24 broadcast 10.71.9.255 dev klrc
ip netns exec "$tag-h" ip addr add 10.71.9.2/24 broadcast 10.71.9.255 dev klrh
ip netns exec "$tag-c" ip link set klrc up
ip netns exec "$tag-h" ip link set klrh up
# (background processes are started with ip netns exec itself, not through inc: a function run
# with & is a subshell of its own, and its pid would be what the clean-up ends)
inc() { ip netns exec "$tag-c" "$@"; }

ip netns exec "$tag-h" "$build/tools/demohost/demohost" --address 10.71.9.2 --message-log "$work/stream.log" \
  --duration 10 --discovery --discovery-name "Demo Host" --discovery-ip 10.71.9.2 --discovery-log "$work/host.log" \
  --pairing --pairing-store "$work/hostkeys" --pairing-pin-file "$work/host-pin" \
  --pairing-streaming-pin-file "$work/streaming-pin" > "$work/host.out" 2>&1 &
host_pid=$!
for _ in $(seq 100); do grep -q "answering discovery" "$work/host.out" 2>/dev/null && break; sleep 0.05; done
grep -q "answering discovery" "$work/host.out" || { cat "$work/host.out" >&2; echo "demo host did not start" >&2; exit 1; }

exec 8<> "$work/displayfd"
ip netns exec "$tag-c" Xvfb -displayfd 8 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '\n')"

mkdir -m 700 -p "$work/data" "$work/config/Tarvo Corporation" "$work/run"
printf '[General]\nnetworkConfigURL=https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=127.0.0.1:1\nsupportSiteHost=localhost/demo-support\nsupportFeedbackEmail=feedback@localhost\n' \
  > "$work/config/Tarvo Corporation/KelvoLink.conf"
log="$work/road.log"
seen=0
start_shell() {
  rm -f "$log"; seen=0
  ip netns exec "$tag-c" env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" KL_ROAD_LOG="$log" \
    SDL_AUDIODRIVER=dummy "$probe" --windowed --size 1280x720 "$@" > "$work/shell.out" 2>&1 &
  kl_pid=$!
}
# Polls up to $2 tenths of a second for the next probe line starting with $1 and prints it;
# returns 1 when none came.
poll_line() {
  for _ in $(seq "$2"); do
    local n=0 line
    while IFS= read -r line; do
      n=$((n + 1))
      if [ "$n" -gt "$seen" ] && [ "${line#"$1"}" != "$line" ]; then seen=$n; echo "$line"; return 0; fi
    done < <(cat "$log" 2>/dev/null)
    sleep 0.1
  done
  return 1
}
# Waits for the next probe line starting with $1 and prints it; the step fails after three minutes.
wait_line() {
  poll_line "$1" 1800 && return 0
  echo "demo: the shell never showed \"$1\"" >&2; tail -n 20 "$work/shell.out" >&2; exit 1
}
window() { inc xdotool search --onlyvisible --name "${1:-Kelvo Link}" 2>/dev/null | head -n1 || true; }
shot() {
  sleep "${3:-1}"
  local win=""
  for _ in $(seq 300); do win="$(window "${2:-Kelvo Link}")"; [ -n "$win" ] && break; sleep 0.1; done
  inc import -window "$win" "$out/road-$1.png" && echo "shell road picture ($1): $out/road-$1.png"
}
key() { local win; win="$(window)"; inc xdotool windowfocus --sync "$win" key "$1"; }
# Presses the keys given one after the other, a short pause between them as a user's.
keys() { for k in "$@"; do key "$k"; sleep 0.3; done; }
read_picture() { "$(dirname "$0")/../demo-read-picture.sh" "$@"; }
# Waits until the window shows the text $1 (read by OCR) and prints nothing; fails after a minute
# or two.
wait_text() {
  for _ in $(seq 60); do
    inc import -window "$(window)" "$work/look.png" 2>/dev/null && read_picture "$work/look.png" 6 "$1" >/dev/null && return 0
    sleep 0.5
  done
  echo "demo: the shell never showed \"$1\"" >&2; exit 1
}

start_shell
wait_line "panel 1" >/dev/null; shot 01-logo
wait_line "panel 2" >/dev/null; shot 02-welcome "Kelvo Link" 2
key Return
wait_line "panel 5" >/dev/null; shot 03-computers-scanning
wait_line "title Connect to Computer" >/dev/null; shot 04-computers
key Return
pin="$(wait_line "pin ")"; pin="${pin#pin }"
shot 05-pairing-pin
echo "demo: typing the PIN the shell shows ($pin) into the demo host"
(umask 077 && echo "$pin" > "$work/host-pin")
wait_line "title Testing Network" >/dev/null; shot 06-network-test "Kelvo Link" 0.5
wait_line "dialog Network Test Complete" >/dev/null; shot 07-network-test-results
key Return
wait_line "panel 3" >/dev/null; wait_line "host Demo Host||1" >/dev/null; shot 08-main
# The settings: Up to the header's settings button, the three tiles with their icons, the
# Streaming tile, its presets, Customize and the options with their arrows; then back to the main
# panel.
key Up
key Return
wait_line "panel 7" >/dev/null; shot 09-settings
read_picture "$out/road-09-settings.png" 11 Computer Controller Streaming
keys Right Right Return
wait_line "panel 11" >/dev/null; shot 10-streaming-settings
key Return
wait_text Microphone; shot 11-streaming-options
read_picture "$out/road-11-streaming-options.png" 6 Video Audio Microphone
# Escape (B) goes back one page at a time: the presets, the tiles, the main panel.
key Escape; wait_text Customize
key Escape; wait_text Controller
key Escape; wait_text "Start Playing"
# Start Playing with the host asking for a streaming PIN: the keypad, the PIN typed on it with the
# arrow keys and Return as a user of the keypad does (1, 5, 9, 0, Connect), and the stream.
(umask 077 && echo 1590 > "$work/streaming-pin")
key Return
wait_line "dialog Enter a numeric PIN" >/dev/null; shot 12-streaming-pin
read_picture "$out/road-12-streaming-pin.png" 6 1 2 3 4 5 6 7 8 9 0 Connect
echo "demo: the host asks for its streaming PIN (1590); typing it on the shell's keypad"
keys Return Down Right Return Down Right Return Down Left Return
shot 13-streaming-pin-typed "Kelvo Link" 0.5
keys Right Right Return
# Connect sends the typed PIN with a second request and the host grants the stream; the step fails
# when no stream starts in a minute.
if ! poll_line "stream " 600 >/dev/null; then
  echo "demo: Connect on the streaming-PIN keypad started no stream in a minute (road-13 shows the PIN typed)" >&2
  tail -n 20 "$work/shell.out" >&2; exit 1
fi
echo "demo: Connect sent the streaming PIN (1590) and the stream started"
shot 14-stream "^" 5
wait_line "streamend" >/dev/null
wait_line "panel 3" >/dev/null; wait_line "host Demo Host||1" >/dev/null; shot 15-main-after-stream
echo "demo: the shell is back after the stream with the demo host active"
