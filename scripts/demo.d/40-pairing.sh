#!/usr/bin/env bash
# shows: pairing by PIN and a granted stream (klhosts stream, inside network namespaces)
# Pairing and a granted stream: klhosts asks the demo host to stream; the host does not know this
# device, so klhosts shows a PIN, which this script types into the host (its PIN file); both then
# hold the pairing key, the host grants a fresh session key and klhosts streams with it in its
# own process. A second run streams at once, without pairing. Both run inside network namespaces
# made here (a veth pair, 10.71.8.0/24), so no discovery broadcast reaches a real network. Needs
# root for the namespaces; without them the stream step before this one streams on loopback.
set -euo pipefail
build="$1"
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
  echo "pairing demo skipped: creating network namespaces needs root and iproute2 (the loopback stream step still runs)"
  exit 0
fi
tag="kl-demo-pair-$$"
work="$(mktemp -d /tmp/kl-demo-pairing-XXXXXX)"
chmod 700 "$work"
host_pid=""
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; fi
  ip netns del "$tag-c" 2>/dev/null || true
  ip netns del "$tag-h" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$tag-c"
ip netns add "$tag-h"
for ns in c h; do ip netns exec "$tag-$ns" ip link set lo up; done
ip link add klpc type veth peer name klph
ip link set klpc netns "$tag-c"
ip link set klph netns "$tag-h"
ip netns exec "$tag-c" ip addr add 10.71.8.1/24 broadcast 10.71.8.255 dev klpc
ip netns exec "$tag-h" ip addr add 10.71.8.2/24 broadcast 10.71.8.255 dev klph
ip netns exec "$tag-c" ip link set klpc up
ip netns exec "$tag-h" ip link set klph up

host_id=4b4c44454d4f4831
ip netns exec "$tag-h" "$build/tools/demohost/demohost" --address 10.71.8.2 --message-log "$work/stream.log" \
  --discovery --discovery-name "Demo Host" --discovery-ip 10.71.8.2 --discovery-log "$work/host.log" \
  --pairing --pairing-store "$work/hostkeys" --pairing-pin-file "$work/host-pin" > "$work/host.out" 2>&1 &
host_pid=$!
for _ in $(seq 100); do grep -q "answering discovery" "$work/host.out" 2>/dev/null && break; sleep 0.05; done
grep -q "answering discovery" "$work/host.out" || { cat "$work/host.out" >&2; echo "demo host did not start" >&2; exit 1; }

mkdir -m 700 "$work/prefs"
# The user at the host: waits for the PIN this device shows, then types it in.
(
  for _ in $(seq 600); do
    if [ -s "$work/shown-pin" ]; then
      echo "demo: typing the PIN shown by the client into the demo host"
      (umask 077 && cp "$work/shown-pin" "$work/host-pin")
      break
    fi
    sleep 0.1
  done
) &
typist=$!
ip netns exec "$tag-c" "$build/tools/klhosts/klhosts" stream "$host_id" --seconds 4 --prefs "$work/prefs" \
  --pin-file "$work/shown-pin"
wait "$typist" || true
echo "demo: the client's pairing key: $(find "$work/prefs" -name secret_key.txt | sed "s|$work/prefs/||") (mode $(stat -c %a "$(find "$work/prefs" -name secret_key.txt)"))"
echo "=== again, already paired"
ip netns exec "$tag-c" "$build/tools/klhosts/klhosts" stream "$host_id" --seconds 3 --prefs "$work/prefs"
grants="$(grep -c $'^pairing\tstreaming\tgranted' "$work/host.log" || true)"
pairings="$(grep -c $'^pairing\tauthorization\tkey exchange' "$work/host.log" || true)"
echo "host: $grants grants, $pairings pairing"
echo "result: paired by PIN once, then the host granted $grants streams (the second without a PIN)"
