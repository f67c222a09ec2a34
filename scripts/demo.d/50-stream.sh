#!/usr/bin/env bash
# shows: a five-second stream from the demo host, its figures once a second
# A stream on loopback: the demo host serves a moving test pattern and a tone on 127.0.0.1, and
# the session client streams from it for a few seconds, printing the performance figures once a
# second. The session key is a fresh random one, kept in a private file.
set -euo pipefail
build="$1"
work="$(mktemp -d /tmp/kl-demo-stream-XXXXXX)"
host_pid=""
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

(umask 077 && openssl rand -hex 32 > "$work/session.key")
"$build/tools/demohost/demohost" --address 127.0.0.1 --key-file "$work/session.key" \
  --port-file "$work/port" --message-log "$work/host.log" &
host_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "demo host did not start" >&2; exit 1; }

"$build/tools/demohost/demostreamclient" --address 127.0.0.1 --port "$(cat "$work/port")" \
  --key-file "$work/session.key" --seconds 5 2>/dev/null | tee "$work/figures.txt"
echo "host: $(grep -c $'\tcontrol\t' "$work/host.log") control messages received from the client"
last="$(grep 'frames received' "$work/figures.txt" | tail -n 1 || true)"
frames="$(sed -n 's/.*frames received *\([0-9]*\).*/\1/p' <<< "$last")"
lost="$(sed -n 's/.*lost packets *\([0-9]*\).*/\1/p' <<< "$last")"
[ "${frames:-0}" -gt 0 ] || { echo "demo: no frame came" >&2; exit 1; }
echo "result: $frames frames received in 5 s, $lost packets lost"
