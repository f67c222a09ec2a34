#!/usr/bin/env bash
# shows: the networking library's direct UDP: three lines echoed on loopback
# The networking library over direct UDP: a knlecho listen socket and a knlecho client on
# loopback; the client sends three lines, prints their echoes and its connection's detailed
# status, and the server prints its connection events.
set -euo pipefail
echo_bin="$1/tools/knlecho/knlecho"
out="$(mktemp -d "${TMPDIR:-/tmp}/knlecho-demo-XXXXXX")"
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$out"' EXIT
"$echo_bin" --listen 127.0.0.1:0 > "$out/server.txt" 2>&1 &
server=$!
for _ in $(seq 1 200); do
  grep -q "listening on" "$out/server.txt" && break
  sleep 0.05
done
port="$(awk '/listening on/ {print $3}' "$out/server.txt")"
printf 'hello over UDP\nsecond line\nthird line\n' | "$echo_bin" --connect "127.0.0.1:$port" --status --close 1000 "demo done" |
  tee "$out/client.txt"
sleep 0.3
echo "--- server:"
cat "$out/server.txt"
echo "result: $(grep -c '^echo ' "$out/client.txt" || true) of 3 lines came back"
