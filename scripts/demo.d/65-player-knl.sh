#!/usr/bin/env bash
# shows: kelvolink streams over the networking library's UDP
# kelvolink streams the demo host over UDP through the networking library (transport 5): the
# host listens with a library listen socket (demohost --knl), the player connects with one
# library connection. Without a display it runs under a private Xvfb. The web requests both
# ends make (the relay configuration, the signalling client's service) go to a loopback port
# nobody listens on. Prints the library's lines of the player's log.
set -euo pipefail
build="$1"
: "${XDG_DATA_HOME:?is set by demo-run.sh to the preferences folder of the demo}"
work="$(mktemp -d /tmp/kl-demo-player-knl-XXXXXX)"
host_pid="" xvfb_pid="" kl_pid=""
cleanup() {
  for p in $kl_pid $host_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

(umask 077 && openssl rand -hex 32 > "$work/session.key")
"$build/tools/demohost/demohost" --knl --address 127.0.0.1 --key-file "$work/session.key" --port-file "$work/port" \
  --duration 7 --message-log "$work/host.log" > "$work/host.out" 2>&1 &
host_pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "demo host did not start" >&2; cat "$work/host.out" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  exec 9<> "$work/displayfd"
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '\n')"
  export SDL_AUDIODRIVER=dummy
fi

# A loopback port nobody listens on, for the web requests.
closed="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
status=0
"$build/shell/kelvolink" streaming_client --transport k_EStreamTransportUDP_KNL \
  --server "127.0.0.1:$(cat "$work/port")" --web-api-host "127.0.0.1:$closed" \
  --key-file "$work/session.key" > "$work/kelvolink.out" 2>&1 || status=$?
grep -E "KelvoDatagram client|transport in state|KelvoNetworkingSockets connection:|Remote Client service|Session state|Last CStreamTransport" \
  "$work/kelvolink.out" | sed 's/^INFO: /  /' || true
echo "kelvolink over the networking library, exit code: $status"
[ "$status" != 0 ] || echo "result: kelvolink streamed to the end over the networking library's UDP (exit 0)"
exit "$status"
